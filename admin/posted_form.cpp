#include "admin/posted_form.h"

#include "library/text/text_helpers.h"
#include "platform/http/request_parser.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string DecodeValue(std::string_view value) {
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

// Host and port of a "scheme://host:port" origin, upper-cased like a host name
// compares; empty when it names no host.
std::string OriginAuthority(std::string_view origin) {
    const std::size_t mark = origin.find("://");
    if (mark == std::string_view::npos) return {};
    std::string_view authority = origin.substr(mark + 3);
    authority = authority.substr(0, authority.find('/'));
    return UpperAZ(authority);
}

// Browsers leave the default port out of one of the two texts but not always
// out of the other.
std::string WithoutDefaultPort(std::string authority, std::string_view port) {
    if (authority.size() > port.size() && authority.ends_with(port))
        authority.resize(authority.size() - port.size());
    return authority;
}

}  // namespace

std::string PostedFormValue(std::string_view body, std::string_view name) {
    std::size_t begin = 0;
    while (begin <= body.size()) {
        std::size_t end = body.find('&', begin);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view field = body.substr(begin, end - begin);
        const std::size_t equals = field.find('=');
        const std::string_view fieldName = field.substr(0, equals);
        if (StartsWithNoCase(fieldName, name)) {
            return equals == std::string_view::npos ? std::string()
                                                    : DecodeValue(field.substr(equals + 1));
        }
        begin = end + 1;
    }
    return {};
}

bool IsCrossSiteRequest(const std::vector<std::string>& headerLines, std::string_view host) {
    for (const std::string& line : headerLines) {
        std::string origin;
        if (!HeaderValue(line, "Origin", origin)) continue;
        const std::string scheme = UpperAZ(origin.substr(0, origin.find("://")));
        const std::string port = scheme == "HTTPS" ? ":443" : ":80";
        // "null" and other origins without a host name no host at all.
        const std::string from = WithoutDefaultPort(OriginAuthority(TrimControl(origin)), port);
        const std::string to = WithoutDefaultPort(UpperAZ(TrimControl(host)), port);
        if (from.empty() || from != to) return true;
    }
    return false;
}
