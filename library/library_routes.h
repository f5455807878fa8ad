// Connects the library's pages to the application: folder index pages,
// playlists, file delivery, the template test and the request logs.
#pragma once

#include "server/app_state.h"
#include "server/dispatch.h"

void ConnectLibraryPages(TAppState& state, TPageRoutes& routes);
