// Connects the search cache and the search pages to the application: the
// loading of the cache at start-up, its rebuild (a coroutine on the loop) and
// the answers to GET and POST "/search".
#pragma once

#include <asio/io_context.hpp>

#include "server/app_state.h"
#include "server/dispatch.h"

void ConnectSearch(TAppState& state, TPageRoutes& routes, asio::io_context& io);
