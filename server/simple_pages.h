// The fixed administration pages: version, shutdown, restart and rebuild.
// Their logins are checked by the dispatcher before they run.
#pragma once

#include <functional>

#include "platform/http/http_types.h"
#include "server/app_state.h"
#include "server/my_http_connection.h"

void VersionPage(TAppState& state, TMyHttpConnection& connection, THttpGetFlag& flag);
// Each request adds one to PendingAction: the first stops ordinary pages, the
// second ends the program at the next timer tick.
void Shutdown(TAppState& state, TMyHttpConnection& connection, THttpGetFlag& flag);
void RestartPage(TAppState& state, TMyHttpConnection& connection, THttpGetFlag& flag);
// Answers at once, then starts the search-cache rebuild (which itself yields to
// the loop, so requests go on being served while it runs).
void RebuildPage(TAppState& state, TMyHttpConnection& connection, THttpGetFlag& flag,
                 const std::function<void()>& rebuildSearchCache);
