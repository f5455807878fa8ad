// Texts of HTTP answers that do not depend on a request.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

// "Sun, 06 Nov 1994 08:49:37" for a time in seconds since the epoch, in GMT,
// always with English names (the caller appends " GMT").
std::string HttpDate(std::time_t utc);

// The fall-through file answer's media type by the file's extension.
std::string ContentTypeForFile(std::string_view fileName);
