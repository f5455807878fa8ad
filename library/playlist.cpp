/*
 * Builds the .m3u answer for a request path naming a playlist. GenerateM3u first looks for a
 * stored playlist at the mapped path and rewrites its lines. Otherwise it drops the ".m3u" and
 * tries the same base as an .mp3 song, an .ogg song or a folder, in that order. Each song line
 * goes through MakeAbsoluteUrl and ends in CRLF, and the body goes to SendPage as audio/x-mpegurl,
 * left empty when nothing matches.
 */
#include "library/playlist.h"

#include <algorithm>

#include "library/index_page.h"
#include "library/paths/roots.h"
#include "library/paths/url_path.h"
#include "library/text/text_helpers.h"
#include "platform/file_lookup.h"
#include "platform/text_file.h"
#include "search/tags/song_tags.h"
#include "server/responses.h"

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr std::size_t kMaxCachedPath = 2048;

// The path of a playlist without its ".m3u".
std::string DropLastFour(std::string_view path) {
    // "/Rock/Song.m3u" gives "/Rock/Song"; a path shorter than four characters gives a negative
    // count and so the empty text.
    return LeftChars(path, static_cast<int>(path.size()) - 4);
}

bool IsAbsoluteUrl(std::string_view line) {
    return StartsWithNoCase(line, "http://") || StartsWithNoCase(line, "https://");
}

std::string StoredPlaylist(const TAppState& state, const std::string& file,
                           const TMyHttpConnection& connection) {
    std::string body;
    for (const auto& line : ReadTextLines(file))
        body += RewriteStoredPlaylistLine(state, line, connection) + kCrLf;
    return body;
}

std::string SongPlaylist(const TAppState& state, const std::string& path, const std::string& base,
                         const TMyHttpConnection& connection) {
    std::string body;
    const TSettings& settings = state.Settings;
    // A title line needs ID3v1 titles on, a title template and a cache record; otherwise only the
    // URL line goes out.
    if (settings.ID3v1 && !settings.ID3Tag.empty()) {
        // "/Rock/Song%20A.m3u" gives the decoded "/Rock/Song A.mp3" to match the cache, the file
        // name "Song A.mp3", and the folder text "/Rock/" cut from the undecoded path.
        const std::string songPath = DropLastFour(UrlDecodePath(path)) + ".mp3";
        const std::string record = FindCachedSong(state, songPath);
        if (!record.empty()) {
            const std::string fileName = songPath.substr(songPath.rfind('/') + 1);
            const std::string folderText = path.substr(0, path.rfind('/') + 1);
            body = std::string("#EXTM3U") + kCrLf + "#EXTINF: 0," +
                   FormatSongTitle(settings.ID3Tag, 3, record, fileName, folderText,
                                   GetField(record, '|', 1)) +
                   kCrLf;
        }
    }
    return body + MakeAbsoluteUrl(state, base + ".mp3", connection) + kCrLf;
}

}  // namespace

std::string RewriteStoredPlaylistLine(const TAppState& state, const std::string& line,
                                      const TMyHttpConnection& connection) {
    if (line.compare(0, 4, "#EXT") == 0 || IsAbsoluteUrl(line)) return line;
    std::string path = line;
    // "Rock\Song.mp3" becomes "Rock/Song.mp3".
    std::replace(path.begin(), path.end(), '\\', '/');
    return MakeAbsoluteUrl(state, path, connection);
}

std::string FindCachedSong(const TAppState& state, std::string_view songPath) {
    // The root's own trailing separator must not shift the cut by one.
    std::string_view root = state.Settings.DocDir;
    while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
    // Fields 0, 1 and 2 of a cache line hold the name, the kind and the folder. The first song
    // whose full path, with the root's length cut off its front, equals songPath wins: with DocDir
    // "/music/" the root is "/music", and "/music/Rock/A.mp3" compares as "/Rock/A.mp3".
    for (const std::string_view line : state.SongList) {
        if (GetField(line, '|', 1) == "D") continue;  // a folder, not a song
        const std::string full = JoinPath(GetField(line, '|', 2), GetField(line, '|', 0), '/');
        if (full.size() < root.size()) continue;
        if (std::string_view(full).substr(root.size(), kMaxCachedPath) == songPath)
            return std::string(line);
    }
    return {};
}

std::string Makem3uFromPath(const TAppState& state, std::string_view folder,
                            const TMyHttpConnection& connection) {
    std::string body;
    for (const auto& line : GetRawIndex(state, folder)) {
        if (GetField(line, '|', 1) == "D") continue;
        const std::string name = TrimControl(GetField(line, '|', 0));
        if (!IsOfType(name, state.Settings.MusicTypes)) continue;
        // A non-empty field 9 gives the song the URL "/<field 9>/<name>" instead of a path under
        // the requested folder.
        const std::string marker = GetField(line, '|', 9);
        const std::string song =
            marker.empty() ? JoinPath(folder, name, '/') : "/" + marker + "/" + name;
        body += MakeAbsoluteUrl(state, song, connection) + kCrLf;
    }
    return body;
}

void GenerateM3u(TAppState& state, const std::string& path, THttpGetFlag& flag,
                 TMyHttpConnection& connection) {
    state.RequestHost = connection.Host();
    flag = THttpGetFlag::WillSendMyself;
    std::string body;
    // A stored playlist takes precedence over a song or folder with the same base name.
    if (const std::string stored = MapUrlToFile(state, path); FileExistsNoCase(stored)) {
        body = StoredPlaylist(state, stored, connection);
    } else {
        const std::string base = DropLastFour(path);
        if (FileExistsNoCase(MapUrlToFile(state, base + ".mp3")))
            body = SongPlaylist(state, path, base, connection);
        else if (FileExistsNoCase(MapUrlToFile(state, base + ".ogg")))
            body = MakeAbsoluteUrl(state, base + ".ogg", connection) + kCrLf;
        else if (FolderExistsNoCase(MapUrlToFile(state, base)))
            body = Makem3uFromPath(state, JoinPath(UrlDecodePath(base), "", '/'), connection);
    }
    SendPage(connection, flag, "audio/x-mpegurl", {}, body);
}
