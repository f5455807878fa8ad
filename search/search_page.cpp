/*
 * Answers searches from the in-memory search cache alone. DoSearch reads the posted form into a
 * TSearchRequest and answers at once, or, when SongList is empty, claims a rebuild and answers
 * from a coroutine once it ends. FindSongs scans every cache line with a folded substring test,
 * keeps lines that pass the type test and lie under a current root, and sorts them. AnswerSearch
 * hands those results to the template callback when the target names a template; otherwise
 * ResultsPage turns each line's folder into a URL through ResultFolderPath and renders it with
 * FolderResult or SongResult.
 */
#include "search/search_page.h"

#include <algorithm>
#include <array>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <exception>
#include <memory>
#include <utility>

#include "library/index_page.h"
#include "library/paths/roots.h"
#include "library/paths/url_path.h"
#include "library/text/form_data.h"
#include "library/text/text_helpers.h"
#include "platform/file_lookup.h"
#include "search/cache_text.h"
#include "search/search_cache.h"
#include "search/tags/song_tags.h"
#include "server/responses.h"

namespace {

// Field numbers of a cache line.
constexpr int kNameField = 0;
constexpr int kSizeField = 1;
constexpr int kFolderField = 2;
// The SongRecord appended after the folder starts at field 3 with title, artist and album; field 5
// is the last one the search tests.
constexpr int kTitleField = 3;
constexpr int kAlbumField = 5;

// The rest of `folder` below `root`, when the folder is the root or lies under
// it. A root without a trailing separator must be followed by one, so that
// /music2 is not taken for a folder of /music.
std::optional<std::string_view> BelowRoot(std::string_view folder, std::string_view root) {
    // Example: root /music with folder /music2/x matches as a prefix, but the rest "2/x" does not
    // begin with '/', so it is refused; folder /music gives an empty rest, the root's own folder.
    if (root.empty() || folder.substr(0, root.size()) != root) return std::nullopt;
    const std::string_view rest = folder.substr(root.size());
    // A root that ends in '/' already supplies the separator, so any rest lies below it: root
    // /music/ with folder /music/rock gives "rock".
    if (rest.empty() || rest.front() == '/' || root.back() == '/') return rest;
    return std::nullopt;
}

// Fields 0 to 5 of a line in one scan: the search tests up to four of them on
// every line of the cache.
std::array<std::string_view, kAlbumField + 1> LeadingFields(std::string_view line) {
    // Fields past the end of a short line stay empty views; a folder line "name|D|parent" leaves
    // fields 3 to 5 empty.
    std::array<std::string_view, kAlbumField + 1> fields{};
    std::size_t begin = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t bar = line.find('|', begin);
        // With no bar left, substr(begin, npos) takes the rest of the line as the last field.
        fields[i] = line.substr(begin, bar == std::string_view::npos ? bar : bar - begin);
        if (bar == std::string_view::npos) break;
        begin = bar + 1;
    }
    return fields;
}

bool LineMatches(const TFoldedFinder& finder, std::string_view line, bool readTags) {
    // Most lines hold the text nowhere: one pass over the whole line rejects
    // them before any field is split off.
    if (!finder.In(line)) return false;
    const auto fields = LeadingFields(line);
    // The name alone decides when tags are off.
    if (finder.In(fields[kNameField])) return true;
    // Folder lines carry no tag fields, and with tags off any tag text left in a line is not
    // searched.
    if (!readTags || fields[kSizeField] == kFolderMark) return false;
    for (int i = kTitleField; i <= kAlbumField; ++i)
        if (finder.In(fields[static_cast<std::size_t>(i)])) return true;
    return false;
}

// Only the href is escaped here; callers escape the link text themselves.
std::string Anchor(std::string_view href, std::string_view text) {
    return "<a href=\"" + HtmlEscape(href) + "\">" + std::string(text) + "</a>";
}

std::string FolderResult(std::string_view name, const std::string& folderUrl) {
    // Example: name Rock in the first root's own folder (folderUrl "") links to "/Rock/" with the
    // text "(Rock)".
    std::string html = Anchor(UrlEncodePath(folderUrl + "/" + std::string(name)) + "/",
                              "(" + HtmlEscape(name) + ")");
    if (!folderUrl.empty()) html += " in " + HtmlEscape(folderUrl);
    return html + "<br>";
}

std::string SongResult(const TSettings& settings, std::string_view line,
                       const std::string& folderUrl) {
    const std::string name(FieldView(line, kNameField));
    const std::string_view size = FieldView(line, kSizeField);
    std::string html;
    if (settings.Listen && IsOfType(name, settings.MusicTypes + ";M3U")) {
        // The playlist is named after the file without its last four characters: "song.mp3" links
        // to "song.m3u".
        const std::string stem = LeftChars(name, static_cast<int>(name.size()) - 4);
        html += Anchor(UrlEncodePath(folderUrl + "/" + stem) + ".m3u", "Listen") + " ";
    }
    if (settings.Download) html += Anchor(UrlEncodePath(folderUrl + "/" + name), "Download") + " ";
    // Values are escaped before they go into the pattern, so markup that the
    // owner wrote into the pattern itself still works.
    if (settings.ID3v1) {
        // kTitleField tells FormatSongTitle where the tag fields begin in the line.
        html += FormatSongTitle(settings.ID3Tag, kTitleField, HtmlEscape(line), HtmlEscape(name),
                                HtmlEscape(folderUrl), HtmlEscape(size));
    } else {
        html += HtmlEscape(name);
    }
    if (!folderUrl.empty()) html += " in " + HtmlEscape(folderUrl);
    return html + "<br>";
}

// A target counts when its file exists and a file of the same name lies in
// the first root's own folder.
bool NamesTemplate(const TAppState& state, const std::string& target) {
    if (target.empty() || state.Settings.DocDir.empty()) return false;
    const std::string file = MapUrlToFile(state, target);
    if (!FileExistsNoCase(file)) return false;
    // With no '/' in the path, rfind gives npos and npos + 1 wraps to 0, so the whole text is the
    // name. Example: target /Rock/results.htm needs results.htm in the first root's folder as
    // well.
    const std::string name = file.substr(file.rfind('/') + 1);
    return FileExistsNoCase(JoinPath(state.Settings.DocDir, name, '/'));
}

void AnswerSearch(TAppState& state, TMyHttpConnection& connection, const TSearchRequest& request,
                  const TTemplateSearchAnswer& parseHTML) {
    // Both answers receive the same sorted list.
    const std::vector<std::string> results = FindSongs(state.Settings, state.SongList, request.Q);
    if (parseHTML && NamesTemplate(state, request.Target)) {
        parseHTML(connection, request.Target, request.Q, results);
        return;
    }
    THttpGetFlag flag = THttpGetFlag::WillSendMyself;
    SendPage(
        connection, flag, "text/html", {"Pragma: no cahce"},
        ResultsPage(state.Settings, request.Q, results, GetSearchStr(connection, request.Target)));
}

asio::awaitable<void> SearchAfterRebuild(TAppState& state,
                                         std::shared_ptr<TMyHttpConnection> connection,
                                         TSearchRequest request, TTemplateSearchAnswer parseHTML) {
    // The coroutine runs the whole rebuild first, so the search reads the finished, sorted
    // SongList.
    co_await RebuildSearchCache(state);   // never throws
    // The shared pointer keeps the connection object alive across the wait even after its visitor
    // has left.
    if (connection->Closed()) co_return;  // the visitor has gone; nobody to answer
    // No caller waits on this detached coroutine, so a failure must close the connection here.
    try {
        AnswerSearch(state, *connection, request, parseHTML);
    } catch (const std::exception& e) {
        if (state.View) state.View->ShowMessage(std::string("Search failed: ") + e.what());
        connection->Close();
    } catch (...) {
        connection->Close();
    }
}

}  // namespace

TSearchRequest ReadSearchRequest(std::string_view body) {
    // Only the search text is upper-cased; the target keeps its case.
    return {UpperAZ(FormFieldValue(body, "Song")), FormFieldValue(body, "target")};
}

std::optional<std::string> ResultFolderPath(const TSettings& settings, std::string_view folder) {
    // The first root is checked before the extra roots, so a folder under both gets the first
    // root's URL. Example: RootList[1] = /data/jazz with folder /data/jazz/live gives "/", the
    // root marker, "1" and "/live".
    if (const auto rest = BelowRoot(folder, settings.DocDir)) return std::string(*rest);
    for (std::size_t k = 0; k < settings.RootList.size(); ++k) {
        if (const auto rest = BelowRoot(folder, settings.RootList[k]))
            return "/" + std::string(kRootMarker) + std::to_string(k) + std::string(*rest);
    }
    return std::nullopt;
}

std::vector<std::string> FindSongs(const TSettings& settings, const TSongList& songList,
                                   std::string_view q) {
    std::vector<std::string> results;
    // An empty search text finds nothing.
    if (q.empty()) return results;
    const TFoldedFinder finder(q);
    for (const std::string_view line : songList) {
        if (!LineMatches(finder, line, settings.ID3v1)) continue;
        // Folder lines skip the type test, so a folder's name is found whatever FileTypes holds.
        if (!IsFolderLine(line) && !IsOfType(FieldView(line, kNameField), settings.FileTypes))
            continue;
        if (!ResultFolderPath(settings, FieldView(line, kFolderField))) continue;
        results.emplace_back(line);
    }
    // The name is each line's first field, so sorting whole lines orders results by name.
    SortNoCaseAZ(results);
    return results;
}

std::string ResultsPage(const TSettings& settings, std::string_view q,
                        const std::vector<std::string>& results, std::string_view searchForm) {
    // Escaped once and used in both the title and the heading.
    const std::string shownQ = HtmlEscape(q);
    std::string page = "<HTML><head><Title>" + settings.ServerName + " Search for " + shownQ +
                       "</title></head><body><h1>" + settings.ServerName +
                       " Search for: " + shownQ + "</h1>";
    for (const std::string& line : results) {
        const auto folderUrl = ResultFolderPath(settings, FieldView(line, kFolderField));
        // Lines with no URL under the current roots are skipped here as well, whoever passed them
        // in.
        if (!folderUrl) continue;
        page += IsFolderLine(line) ? FolderResult(FieldView(line, kNameField), *folderUrl)
                                   : SongResult(settings, line, *folderUrl);
    }
    page += searchForm;
    page += "</body></html>";
    return page;
}

void RunSearch(const std::string& path, THttpGetFlag& flag, TMyHttpConnection& connection) {
    const std::size_t slash = path.rfind('/');
    // Example: "/Rock/search" gives "/Rock/"; a path without '/' gives the empty folder.
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    SendPage(connection, flag, "text/html", {},
             "<HTML><head><Title>Index of " + HtmlEscape(folder) +
                 "</title></head><body><h1>Foo</h1></body></html>");
}

void DoSearch(TAppState& state, TMyHttpConnection& connection,
              const asio::any_io_executor& executor, const TTemplateSearchAnswer& parseHTML) {
    // A rebuild clears SongList and fills it while yielding, so every search in that time gets the
    // rebuilding message instead of results from a partial list.
    if (state.CacheRebuilding) {
        THttpGetFlag flag = THttpGetFlag::WillSendMyself;
        SimpleOut(state, connection, flag, kRebuildingMessage);
        return;
    }
    // A negative PostReceived counts as zero, and the length is capped at the buffer's size, so
    // the view never reaches past the buffer.
    const std::size_t received = static_cast<std::size_t>(std::max(connection.PostReceived, 0));
    std::string_view body(connection.PostBuffer.data(),
                          std::min(received, connection.PostBuffer.size()));
    // With no NUL, find gives npos and the whole body stays.
    body = body.substr(0, body.find('\0'));  // the body is read as the text it is meant to be
    TSearchRequest request = ReadSearchRequest(body);

    if (state.SongList.empty()) {
        // Claimed here, not when the coroutine starts, so a search arriving in
        // between already gets the rebuilding page.
        BeginSearchCacheRebuild(state);
        // The request is moved into the coroutine, which outlives this call.
        asio::co_spawn(
            executor,
            SearchAfterRebuild(
                state, std::static_pointer_cast<TMyHttpConnection>(connection.shared_from_this()),
                std::move(request), parseHTML),
            asio::detached);
        return;
    }
    // With a loaded cache the search is answered within this call.
    AnswerSearch(state, connection, request, parseHTML);
}
