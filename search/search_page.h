// The search: the answer to a posted search form (DoSearch, POST "/search")
// and to a plain GET of "/search" (RunSearch). A search reads only SongList,
// never the disk, in one pass of substring tests.
//
// Page code lets failures through (MapUrlToFile's error for a bad root marker
// in the target): the connection boundary closes the connection. A search that
// waits for a rebuild answers from a coroutine, which catches its own
// failures, shows them to the owner and closes that connection.
#pragma once

#include <asio/any_io_executor.hpp>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_types.h"
#include "server/app_state.h"
#include "server/my_http_connection.h"

inline constexpr std::string_view kRebuildingMessage =
    "Rebuilding search cache. This may take several minutes. Pleass try your search later.";

// Answers a search whose target names a page template, with the search text
// (upper-cased) and the sorted results.
using TTemplateSearchAnswer =
    std::function<void(TMyHttpConnection& connection, const std::string& target,
                       const std::string& q, const std::vector<std::string>& results)>;

struct TSearchRequest {
    std::string Q;       // the "song" field with a to z upper-cased
    std::string Target;  // URL path of a results template, or empty
};
TSearchRequest ReadSearchRequest(std::string_view body);

// The URL form of a cached folder path: the part below the first root, or
// "/!!!QVR" n and the part below extra root n; "" for a root's own folder.
// Nothing when the folder lies under none of the current roots.
std::optional<std::string> ResultFolderPath(const TSettings& settings, std::string_view folder);

// The lines of songList that the search text q finds, sorted: files by name
// (and by title, artist or album when tags are read) that pass the type test,
// folders by name. Lines outside every root are left out: they have no URL.
std::vector<std::string> FindSongs(const TSettings& settings,
                                   const TSongList& songList, std::string_view q);

// The built-in results page, ending with the given search form.
std::string ResultsPage(const TSettings& settings, std::string_view q,
                        const std::vector<std::string>& results, std::string_view searchForm);

void RunSearch(const std::string& path, THttpGetFlag& flag, TMyHttpConnection& connection);

// Answers at once, or, when the cache is empty, after a rebuild started on the
// executor (dropping the answer if the client has gone by then). parseHTML
// may be empty: templated results then get the built-in page.
void DoSearch(TAppState& state, TMyHttpConnection& connection,
              const asio::any_io_executor& executor, const TTemplateSearchAnswer& parseHTML);
