#include "library/paths/roots.h"

#include <charconv>
#include <stdexcept>

#include "library/paths/url_path.h"
#include "library/text/text_helpers.h"
#include "platform/file_lookup.h"
#include "server/app_state.h"
#include "server/my_http_connection.h"

namespace {

bool HasParentComponent(std::string_view path) {
    std::size_t begin = 0;
    // The pieces between slashes are checked one by one: "/a/.." gives "", "a" and "..", and the
    // third returns true. The <= bound makes the piece after the last "/" count too.
    while (begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(begin, end - begin) == "..") return true;
        begin = end + 1;
    }
    return false;
}

// The extra root named by the first component; throws when there is none.
const std::string& MarkedRoot(const TAppState& state, const std::string& component) {
    const std::string digits = component.size() > kRootMarker.size()
                                   ? component.substr(kRootMarker.size())
                                   : std::string();
    long long n = -1;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    // A lone marker leaves no digits and fails; "0x" stops early and fails the end check; a
    // leading "-" parses and is refused by the n < 0 test below.
    auto [end, error] = std::from_chars(first, last, n);
    if (digits.empty() || error != std::errc() || end != last) {
        throw std::runtime_error("Bad root marker: " + component);
    }
    const auto& roots = state.Settings.RootList;
    if (n < 0 || static_cast<unsigned long long>(n) >= roots.size()) {
        throw std::runtime_error("No library root " + digits);
    }
    return roots[static_cast<std::size_t>(n)];
}

// Joins a root and the rest; an empty root is no folder at all, so that a
// missing setting never exposes the file system's top.
std::string JoinUnderRoot(const std::string& root, std::string_view rest) {
    if (root.empty()) return {};
    return JoinPath(root, rest, '/');
}

std::string JoinedFilePath(const TAppState& state, std::string_view path) {
    const std::string p = UrlDecodePath(path);
    if (HasParentComponent(p)) return {};

    const bool marked = path.find(kRootMarker) != std::string_view::npos;
    // Field 2 is the component after the marker, so a marker with nothing behind it falls to the
    // bare-marker case.
    if (marked && !GetField(p, '/', 2).empty()) {
        const std::string first = GetField(p, '/', 1);
        const std::string& root = MarkedRoot(state, first);
        // For "/!!!QVR0/Jazz" the first component has 7 characters, restStart is 8 and rest is
        // "/Jazz", joined under RootList[0].
        const std::size_t restStart = first.size() + 1;  // the separator behind it
        const std::string_view rest =
            restStart < p.size() ? std::string_view(p).substr(restStart) : std::string_view();
        return JoinUnderRoot(root, rest);
    }
    // A bare marker names the first root's top folder, which lists every root.
    if (marked) return JoinUnderRoot(state.Settings.DocDir, "");
    return JoinUnderRoot(state.Settings.DocDir, p);
}

}  // namespace

std::string MapUrlToFile(const TAppState& state, std::string_view path) {
    std::string joined = JoinedFilePath(state, path);
    // The refused or rootless path skips the disk lookup.
    if (joined.empty()) return joined;
    if (auto onDisk = FindPathNoCase(joined)) return *onDisk;
    return joined;
}

std::string AbsoluteUrlHost(std::string_view requestHost, std::string_view localAddr,
                            std::uint16_t localPort) {
    if (!requestHost.empty()) return std::string(requestHost);
    if (localAddr.empty()) return {};
    // With no Host value, local address A and port 8080 give "A:8080".
    return std::string(localAddr) + ":" + std::to_string(localPort);
}

std::string MakeAbsoluteUrl(std::string_view host, std::string_view libraryPath,
                            std::string_view user, std::string_view password) {
    const std::string h = JoinPath(host, UrlEncodePath(libraryPath), '/');
    if (user.empty()) return "http://" + h;
    // Inserted as they are: the access account is the owner's own text.
    return "http://" + std::string(user) + ":" + std::string(password) + "@" + h;
}

std::string MakeAbsoluteUrl(const TAppState& state, std::string_view libraryPath,
                            const TMyHttpConnection& connection) {
    const std::string host =
        AbsoluteUrlHost(state.RequestHost, connection.LocalAddr(), connection.LocalPort());
    // The credentials come from the connection's own authentication, so links carry what the
    // client sent.
    return MakeAbsoluteUrl(host, libraryPath, connection.AuthUser, connection.AuthPassword);
}

bool FileIsSomewhere(const TAppState& state, std::string_view urlPath) {
    const std::string p = UrlDecodePath(urlPath);
    if (FileExistsNoCase(MapUrlToFile(state, p))) return true;
    const std::size_t slash = p.rfind('/');
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    // Fallback: "/Rock/page.html" missing is retried as "page.html", which maps under DocDir's top
    // folder.
    return FileExistsNoCase(MapUrlToFile(state, name));
}
