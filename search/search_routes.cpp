/*
 * Fills the route table's search entries with lambdas that bind the application state and the
 * io_context, so the dispatcher calls them with request data only. Cache rebuilds and searches
 * waiting for one run on the context's executor.
 */
#include "search/search_routes.h"

#include "search/page_template.h"
#include "search/search_cache.h"
#include "search/search_page.h"

void ConnectSearch(TAppState& state, TPageRoutes& routes, asio::io_context& io) {
    // State and io are captured by reference, so both must outlive the routes.
    routes.LoadSearchCache = [&state] { LoadSearchCache(state); };
    routes.RebuildSearchCache = [&state, &io] {
        // A request while a rebuild runs does nothing.
        SpawnSearchCacheRebuild(state, io.get_executor());
    };
    routes.RunSearch = [](const std::string& path, THttpGetFlag& flag,
                          TMyHttpConnection& connection) { RunSearch(path, flag, connection); };
    routes.GenerateHTML = [&state](const std::string& path, THttpGetFlag& flag,
                                   TMyHttpConnection& connection) {
        GenerateHTML(state, path, flag, connection);
    };
    // A search whose target names a template is answered through it.
    routes.DoSearch = [&state, &io](TMyHttpConnection& connection) {
        // The callback is used only when the target names a template.
        DoSearch(state, connection, io.get_executor(),
                 [&state](TMyHttpConnection& c, const std::string& target, const std::string& q,
                          const std::vector<std::string>& results) {
                     ParseHTML(state, c, target, q, results);
                 });
    };
}
