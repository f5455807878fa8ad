#include "library/paths/url_path.h"

#include <array>
#include <utility>

#include "library/text/text_helpers.h"

namespace {

// Decoding order matters only for readers: no produced character can start or
// join another sequence, so the table is applied entry by entry.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kDecodeTable{{
    {"%20", " "},
    {"+", " "},
    {"%23", "#"},
    {"%7e", "~"},
    {"%26", "&"},
    {"%3f", "?"},
    {"%3d", "="},
    {"%3b", ";"},
    {"%3e", ">"},
    {"%3c", "<"},
}};

std::string_view EncodedForm(char c) {
    switch (c) {
        case ' ':
            return "%20";
        case '#':
            return "%23";
        case '~':
            return "%7e";
        case '&':
            return "%26";
        case '?':
            return "%3f";
        case '=':
            return "%3d";
        case ';':
            return "%3b";
        case '>':
            return "%3e";
        case '<':
            return "%3c";
        default:
            return {};
    }
}

}  // namespace

std::string UrlEncodePath(std::string_view libraryPath) {
    // One pass is the same as one pass per character: no sequence written
    // holds a character that a later substitution would touch.
    std::string out;
    out.reserve(libraryPath.size() + 16);
    for (char c : libraryPath) {
        std::string_view encoded = EncodedForm(c);
        if (encoded.empty()) {
            out += c;
        } else {
            out += encoded;
        }
    }
    return out;
}

std::string UrlDecodePath(std::string_view urlPath) {
    std::string text(urlPath);
    for (const auto& [sequence, plain] : kDecodeTable) text = ReplaceAll(text, sequence, plain);
    return text;
}

bool IsOfType(std::string_view name, std::string_view typeList) {
    return typeList.find(UpperAZ(RightChars(name, 3))) != std::string_view::npos;
}
