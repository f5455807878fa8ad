// Connects the log, statistics and address list pages to the application.
#pragma once

#include "server/app_state.h"
#include "server/dispatch.h"

void ConnectAdminPages(TAppState& state, TPageRoutes& routes);
