#include "admin/posted_form.h"

#include "library/text/text_helpers.h"
#include "platform/http/request_parser.h"

namespace {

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
