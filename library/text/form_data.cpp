/*
 * Reads fields of URL-encoded form bodies. FormFieldValue splits the body at "&", takes the first
 * pair whose name starts with the wanted name, and passes the text after its first "=" to
 * DecodeFormValue.
 */
#include "library/text/form_data.h"

#include "library/text/text_helpers.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string DecodeFormValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 &&
                   HexDigit(value[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string FormFieldValue(std::string_view body, std::string_view name) {
    std::size_t begin = 0;
    while (begin <= body.size()) {
        std::size_t end = body.find('&', begin);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(begin, end - begin);
        const std::size_t equals = pair.find('=');
        const std::string_view fieldName = pair.substr(0, equals);
        // A pair with no "=" matches with an empty value; an empty piece after a final "&" is
        // visited too.
        if (StartsWithNoCase(fieldName, name)) {
            return equals == std::string_view::npos ? std::string()
                                                    : DecodeFormValue(pair.substr(equals + 1));
        }
        begin = end + 1;
    }
    return {};
}
