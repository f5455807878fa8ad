#include "search/search_routes.h"

void ConnectSearch(TAppState&, TPageRoutes&, asio::io_context&) {}
