/*
 * Fills the admin slots of the page route table with lambdas that forward each call to the log,
 * statistics, access and address list page functions, together with the application state.
 */
#include "admin/admin_routes.h"

#include "admin/log_pages.h"
#include "admin/user_pages.h"

// Each lambda holds a reference to state, so state must outlive routes and every call made through
// them.
void ConnectAdminPages(TAppState& state, TPageRoutes& routes) {
    routes.GenerateLog = [&state](const std::string& path, THttpGetFlag& flag,
                                  TMyHttpConnection& connection) {
        GenerateLog(state, path, flag, connection);
    };
    routes.GenerateStats = [&state](const std::string& path, THttpGetFlag& flag,
                                    TMyHttpConnection& connection) {
        GenerateStats(state, path, flag, connection);
    };
    routes.GenerateAccess = [&state](const std::string& path, THttpGetFlag& flag,
                                     TMyHttpConnection& connection) {
        GenerateAccess(state, path, flag, connection);
    };
    routes.GenerateUsers = [&state](const std::string& path, THttpGetFlag& flag,
                                    TMyHttpConnection& connection) {
        GenerateUsers(state, path, flag, connection);
    };
    routes.DoUserList = [&state](TMyHttpConnection& connection) { DoUserList(state, connection); };
}
