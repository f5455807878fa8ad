/*
 * Implements the two text transforms; HtmlEscape sizes its result in a first pass before copying.
 */
#include "platform/plain_text.h"

std::string HtmlEscape(std::string_view text) {
    // Here extra is how much longer each entity is than its character. For example, "&" grows by 4
    // into "&amp;", and "a<b" reserves 3 + 3 characters for "a&lt;b".
    std::size_t extra = 0;
    for (char c : text) {
        switch (c) {
            case '&':
                extra += 4;
                break;
            case '<':
            case '>':
                extra += 3;
                break;
            case '"':
                extra += 5;
                break;
            default:
                break;
        }
    }
    if (extra == 0) return std::string(text);
    std::string result;
    result.reserve(text.size() + extra);
    for (char c : text) {
        switch (c) {
            case '&':
                result += "&amp;";
                break;
            case '<':
                result += "&lt;";
                break;
            case '>':
                result += "&gt;";
                break;
            case '"':
                result += "&quot;";
                break;
            default:
                result += c;
                break;
        }
    }
    return result;
}

std::string TrimControl(std::string_view text) {
    // The cast makes bytes from 128 up count as text, so UTF-8 characters at either end are kept.
    // All-blank input gives an empty string.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}
