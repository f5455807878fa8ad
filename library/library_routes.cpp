/*
 * Fills the dispatcher's route callbacks with lambdas that forward to the library's functions.
 * Each lambda captures the application state by reference, so that state must outlive every call
 * made through the routes.
 */
#include "library/library_routes.h"

#include "admin/logs/log_files.h"
#include "library/delivery.h"
#include "library/index_page.h"
#include "library/paths/roots.h"
#include "library/playlist.h"

void ConnectLibraryPages(TAppState& state, TPageRoutes& routes) {
    // Reached with the request path to decide whether a template exists here or in the first
    // root's top folder.
    routes.FileIsSomewhere = [&state](const std::string& path) {
        return FileIsSomewhere(state, path);
    };
    routes.GenerateIndex = [&state](const std::string& path, THttpGetFlag& flag,
                                    TMyHttpConnection& connection) {
        GenerateIndex(state, path, flag, connection);
    };
    routes.GenerateM3u = [&state](const std::string& path, THttpGetFlag& flag,
                                  TMyHttpConnection& connection) {
        GenerateM3u(state, path, flag, connection);
    };
    routes.GenerateMP3 = [&state](const std::string& path, THttpGetFlag& flag,
                                  TMyHttpConnection& connection) {
        GenerateMP3(state, path, flag, connection);
    };
    // Both log routes pass the connection and text through unchanged, with the shared state added.
    routes.LogAccess = [&state](TMyHttpConnection& connection, const std::string& text) {
        LogAccess(state, connection, text);
    };
    routes.LogSearch = [&state](TMyHttpConnection& connection, const std::string& text) {
        LogSearch(state, connection, text);
    };
}
