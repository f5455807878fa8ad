// The check that a post comes from the server's own pages. Pure text; nothing here
// throws except on memory exhaustion.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True when an "Origin:" header line is present and names another host (and
// port) than the request's Host value. A page on another site must not drive
// the supervisor's logged-in browser into changing the server's settings.
bool IsCrossSiteRequest(const std::vector<std::string>& headerLines, std::string_view host);
