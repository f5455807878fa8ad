// Request dispatch: the program's side of the component's get-document,
// post-document and posted-data events. Each request is checked (address,
// pending shutdown or restart, access login), logged and routed by its path.
//
// The page generators live in the library, search and admin folders; the
// application hands them over in TPageRoutes, so the route table here stays the
// one place that decides which page answers which path. A generator left empty
// makes its row fall through to the rows after it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_connection.h"
#include "platform/http/http_types.h"
#include "server/app_state.h"
#include "server/my_http_connection.h"

// Largest POST body the server takes; a larger one is refused with 413.
inline constexpr std::int64_t kMaxPostBody = 1024 * 1024;

using TPageHandler =
    std::function<void(const std::string& path, THttpGetFlag& flag, TMyHttpConnection& connection)>;
using TLogHandler = std::function<void(TMyHttpConnection& connection, const std::string& text)>;
using TBodyHandler = std::function<void(TMyHttpConnection& connection)>;

struct TPageRoutes {
    std::function<bool(const std::string& urlPath)> FileIsSomewhere;
    TPageHandler GenerateHTML, GenerateIndex, GenerateM3u, GenerateMP3;
    TPageHandler GenerateLog, GenerateStats, GenerateAccess, RunSearch, GenerateUsers;
    TLogHandler LogAccess, LogSearch;
    TBodyHandler DoSearch, DoUserList;
    std::function<void()> RebuildSearchCache;
    std::function<void()> LoadSearchCache;  // from its file, at start-up
};

class TRequestDispatcher {
  public:
    TRequestDispatcher(TAppState& state, TPageRoutes& routes);
    TRequestDispatcher(const TRequestDispatcher&) = delete;  // the table points into it
    TRequestDispatcher& operator=(const TRequestDispatcher&) = delete;

    void hServGetDocument(THttpConnection& connection, THttpGetFlag& flag);
    void hServPostDocument(THttpConnection& connection, THttpGetFlag& flag);
    void hServPostedData(THttpConnection& connection, int error);

  private:
    struct TRoute {
        std::function<bool(const std::string&)> Test;
        const TPageHandler* Handler;
        std::string_view Realm;  // empty: no login asked
    };

    void Route(const std::string& path, THttpGetFlag& flag, TMyHttpConnection& connection);
    void DispatchBody(TMyHttpConnection& connection, THttpGetFlag& flag);

    TAppState& State_;
    TPageRoutes& Routes_;
    TPageHandler Version_, Shutdown_, Restart_, Rebuild_;
    std::vector<TRoute> RouteTable_;
};
