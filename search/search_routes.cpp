#include "search/search_routes.h"

#include "search/search_cache.h"
#include "search/search_page.h"

namespace {

// Page templates plug in here: a search whose target names a template is
// answered through it. While it is empty such searches get the built-in page.
const TTemplateSearchAnswer ParseHTML = nullptr;

}  // namespace

void ConnectSearch(TAppState& state, TPageRoutes& routes, asio::io_context& io) {
    routes.LoadSearchCache = [&state] { LoadSearchCache(state); };
    routes.RebuildSearchCache = [&state, &io] {
        SpawnSearchCacheRebuild(state, io.get_executor());
    };
    routes.RunSearch = [](const std::string& path, THttpGetFlag& flag,
                          TMyHttpConnection& connection) { RunSearch(path, flag, connection); };
    routes.DoSearch = [&state, &io](TMyHttpConnection& connection) {
        DoSearch(state, connection, io.get_executor(), ParseHTML);
    };
}
