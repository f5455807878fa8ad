#include "admin/admin_routes.h"

void ConnectAdminPages(TAppState&, TPageRoutes&) {}
