#include "library/index_page.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "library/paths/roots.h"
#include "library/paths/url_path.h"
#include "library/text/text_helpers.h"
#include "platform/file_lookup.h"
#include "search/tags/song_tags.h"
#include "server/responses.h"

namespace {

constexpr std::string_view kFolderMark = "D";
constexpr std::string_view kFolderIndent = "   ";  // sorts subfolders ahead of files

// Owns an open folder enumeration and closes it when the listing ends.
class TFolderReader {
  public:
    explicit TFolderReader(const std::string& path) : Dir_(::opendir(path.c_str())) {}
    ~TFolderReader() {
        if (Dir_ != nullptr) ::closedir(Dir_);
    }
    TFolderReader(const TFolderReader&) = delete;
    TFolderReader& operator=(const TFolderReader&) = delete;

    bool Open() const { return Dir_ != nullptr; }
    int Fd() const { return ::dirfd(Dir_); }
    const dirent* Next() { return ::readdir(Dir_); }

  private:
    DIR* Dir_;
};

// Appends one index line per entry of `folder` (names beginning with "." left
// out). `marker` is empty for the listed folder itself, else "!!!QVR" + k for
// the top of extra root k, which also changes the form of untagged file lines.
// Entries that are neither a folder nor a regular file (after following
// links) are left out: they cannot be delivered, and opening a pipe for its
// tag would block the server.
void AppendEntries(const TSettings& settings, const std::string& folder, const std::string& marker,
                   std::vector<std::string>& lines) {
    TFolderReader reader(folder);
    if (!reader.Open()) return;
    while (const dirent* entry = reader.Next()) {
        const std::string_view name(entry->d_name);
        if (name.empty() || name.front() == '.') continue;
        struct stat st {};
        if (::fstatat(reader.Fd(), entry->d_name, &st, 0) != 0) continue;

        std::string line;
        if (S_ISDIR(st.st_mode)) {
            line.reserve(kFolderIndent.size() + name.size() + 3 + marker.size());
            line += kFolderIndent;
            line += name;
            line += '|';
            line += kFolderMark;
            if (!marker.empty()) {
                line += '|';
                line += marker;
            }
        } else if (S_ISREG(st.st_mode)) {
            const std::string size = FormatSize(static_cast<std::uint64_t>(st.st_size));
            const std::string record = ReadSongInfo(settings, JoinPath(folder, name, '/'));
            const bool tagged = !GetField(record, '|', 1).empty();
            line.reserve(name.size() + size.size() + record.size() + marker.size() + 10);
            line += name;
            line += '|';
            line += size;
            if (tagged) {
                line += '|';
                line += record;  // begins with its own "|"
                line += '|';
                line += marker;
            } else if (!marker.empty()) {
                line += "|||||||";  // field 2 and the six empty tag fields
                line += '|';
                line += marker;
            }
        } else {
            continue;
        }
        lines.push_back(std::move(line));
    }
}

// The folder of a root as it exists on disk (whatever the letter case), with
// a trailing "/", or the root as given when there is no such folder.
std::string RootFolder(const std::string& root) {
    const std::string joined = JoinPath(root, "", '/');
    if (auto onDisk = FindPathNoCase(joined)) return *onDisk;
    return joined;
}

// Whether folder d lies in root: a plain prefix would take /music2 for a
// folder of /music.
bool LiesInRoot(std::string_view d, std::string_view root) {
    if (root.empty() || d.substr(0, root.size()) != root) return false;
    return d.size() == root.size() || root.back() == '/' || d[root.size()] == '/';
}

// The folder of a search-cache line below its root ("/Rock" or
// "!!!QVR0/Jazz"); empty for index lines.
std::string EntryFolder(const TSettings& settings, std::string_view d) {
    if (d.empty()) return {};
    if (LiesInRoot(d, settings.DocDir)) return std::string(d.substr(settings.DocDir.size()));
    for (std::size_t k = 0; k < settings.RootList.size(); ++k) {
        const std::string& root = settings.RootList[k];
        if (LiesInRoot(d, root)) {
            return JoinPath(std::string(kRootMarker) + std::to_string(k), d.substr(root.size()),
                            '/');
        }
    }
    return {};
}

bool FolderExists(const TAppState& state, std::string_view libraryFolder) {
    return FolderExistsNoCase(MapUrlToFile(state, libraryFolder));
}

// A marker alias of the top folder, such as /!!!QVR0/.
bool IsMarkerAlias(std::string_view path) {
    return path.find(kRootMarker) != std::string_view::npos && GetField(path, '/', 2).empty();
}

}  // namespace

std::string FolderPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(path.substr(0, slash + 1));
}

std::vector<std::string> GetRawIndex(const TAppState& state, std::string_view path) {
    const TSettings& settings = state.Settings;
    const std::string folder = FolderPart(UrlDecodePath(path));
    const std::string dir = MapUrlToFile(state, folder);  // throws for a bad marker

    std::vector<std::string> lines;
    if (!FolderExistsNoCase(dir)) return lines;
    AppendEntries(settings, dir, {}, lines);

    if (dir == MapUrlToFile(state, "/")) {
        for (std::size_t k = 0; k < settings.RootList.size(); ++k) {
            AppendEntries(settings, RootFolder(settings.RootList[k]),
                          std::string(kRootMarker) + std::to_string(k), lines);
        }
    }
    SortNoCaseAZ(lines);
    return lines;
}

std::string GetIndex(const TAppState& state, std::string_view path, std::string_view linkSuffix,
                     const std::vector<std::string>& lines, const TMyHttpConnection& connection,
                     std::string_view titlePattern) {
    const TSettings& settings = state.Settings;
    const std::string lf = FolderPart(UrlDecodePath(path));
    if (!FolderExists(state, lf)) return {};

    std::string result;
    // Every folder but the top one and its marker aliases links one level up.
    if (lf != "/" && !IsMarkerAlias(lf)) {
        const std::string parent = FolderPart(std::string_view(lf).substr(0, lf.size() - 1));
        result += "<a href=\"";
        result += HtmlEscape(MakeAbsoluteUrl(state, parent + std::string(linkSuffix), connection));
        result += "\">(Up a level)</a><br>";
    }

    std::string folderUrl = UrlEncodePath(lf);
    if (IsMarkerAlias(folderUrl)) folderUrl.clear();

    const std::string listenTypes = settings.MusicTypes + ";M3U";
    int songs = 0;
    for (const std::string& line : lines) {
        const std::string name = TrimControl(GetField(line, '|', 0));
        const std::string size = GetField(line, '|', 1);
        const bool isFolder = size == kFolderMark;
        const std::string entryFolder = EntryFolder(settings, GetField(line, '|', 2));
        const std::string marker = GetField(line, '|', isFolder ? 2 : 9);

        std::string base = JoinPath(JoinPath("", marker, '/'), folderUrl, '/');
        if (!entryFolder.empty()) base = JoinPath(base, entryFolder, '/');

        if (isFolder) {
            result += "<a href=\"";
            result +=
                HtmlEscape(JoinPath(JoinPath(base, UrlEncodePath(name), '/'), linkSuffix, '/'));
            result += "\">(";
            result += HtmlEscape(name);
            result += ")</a><br>";
            continue;
        }
        if (!IsOfType(name, settings.FileTypes)) continue;

        if (settings.Listen && IsOfType(name, listenTypes)) {
            const int stem = static_cast<int>(name.size()) - 4;
            result += "<a href=\"";
            result += HtmlEscape(JoinPath(base, UrlEncodePath(LeftChars(name, stem)), '/'));
            result += ".m3u\">Listen</a> ";
            if (UpperAZ(RightChars(name, 3)) != "M3U") ++songs;
        }
        if (settings.Download) {
            result += "<a href=\"";
            result += HtmlEscape(JoinPath(base, UrlEncodePath(name), '/'));
            result += "\">Download</a> ";
        }
        if (titlePattern.empty()) {
            result += HtmlEscape(name);
            result += " (";
            result += HtmlEscape(size);
            result += ")<br>";
        } else {
            // The values are escaped before they go into the owner's pattern,
            // which stays as written. Entities hold no "|" or ".", so the
            // fields and the dot-separated pieces of the name stay in place.
            const std::string tagLine = GetField(line, '|', 3).empty() ? std::string() : line;
            result += FormatSongTitle(titlePattern, 3, HtmlEscape(tagLine), HtmlEscape(name),
                                      HtmlEscape(entryFolder), HtmlEscape(size));
            result += "<br>";
        }
    }

    if (songs > 1) {
        std::string all = folderUrl;
        if (!all.empty() && all.back() == '/') all.pop_back();
        if (all.empty()) all = "/";
        result += "<a href=\"";
        result += HtmlEscape(all);
        result += ".m3u\">Listen to all ";
        result += std::to_string(songs);
        result += " files</a><br>";
    }
    return result;
}

std::optional<std::string> IndexPage(const TAppState& state, std::string_view path,
                                     const TMyHttpConnection& connection) {
    const TSettings& settings = state.Settings;
    const std::string p = UrlDecodePath(path);
    const std::string lf = FolderPart(p);
    if (!FolderExists(state, lf)) return std::nullopt;

    const std::string heading = settings.ServerName + " Index of " + HtmlEscape(lf);
    const std::string_view pattern =
        settings.ID3v1 ? std::string_view(settings.ID3Tag) : std::string_view();

    std::string page = "<HTML><head><Title>" + heading + "</title></head><body>";
    page += "<h1>" + heading + "</h1>";
    page += GetIndex(state, p, {}, GetRawIndex(state, p), connection, pattern);
    page += "<hr><h2>Search</h2>";
    page += GetSearchStr(connection, {});
    page += "<hr>Powered by <a href=\"";
    page += kHomePageUrl;
    page += "\" target=\"_blank\">Quaverly ";
    page += kVersionText;
    page += "</a></body></html>";
    return page;
}

void GenerateIndex(TAppState& state, const std::string& path, THttpGetFlag& flag,
                   TMyHttpConnection& connection) {
    state.RequestHost = connection.Host();
    // A missing folder leaves the answer to the component's own mapping.
    std::optional<std::string> page = IndexPage(state, path, connection);
    if (!page) return;
    flag = THttpGetFlag::WillSendMyself;
    SendPage(connection, flag, "text/html", {}, *page);
}
