// Values of a posted form (URL-encoded name=value pairs joined by "&") and the
// check that a post comes from the server's own pages. Pure text; nothing here
// throws except on memory exhaustion.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The value of the first field whose name begins with `name` (letters a to z
// folded), with "+" as a blank and "%" and two hexadecimal digits as that
// byte; the value ends at the next "&". Empty when no field matches.
std::string PostedFormValue(std::string_view body, std::string_view name);

// True when an "Origin:" header line is present and names another host (and
// port) than the request's Host value. A page on another site must not drive
// the supervisor's logged-in browser into changing the server's settings.
bool IsCrossSiteRequest(const std::vector<std::string>& headerLines, std::string_view host);
