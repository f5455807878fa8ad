// Folder index pages: a folder read into sorted index lines (GetRawIndex),
// the lines turned into the HTML listing with Listen and Download links
// (GetIndex), the search form (GetSearchStr) and the whole page
// (GenerateIndex).
//
// MapUrlToFile's error for a bad root marker passes through every function
// here (it ends the request); nothing else throws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_types.h"
#include "server/app_state.h"
#include "server/my_http_connection.h"

// The entries of the folder that holds `path` (a URL or library path; only the
// part up to its last "/" counts), sorted; for the first root's top folder the
// top-level entries of every extra root are merged in.
std::vector<std::string> GetRawIndex(const TAppState& state, std::string_view path);

// The HTML listing of index lines or search-cache lines; empty when the folder
// of `path` does not exist.
std::string GetIndex(const TAppState& state, std::string_view path, std::string_view linkSuffix,
                     const std::vector<std::string>& lines, const TMyHttpConnection& connection,
                     std::string_view titlePattern);

// The search form, posting to "/search" on the host of the current request.
std::string GetSearchStr(const TMyHttpConnection& connection, std::string_view target);

// Answers a folder page; leaves the flag alone when the folder does not exist.
void GenerateIndex(TAppState& state, const std::string& path, THttpGetFlag& flag,
                   TMyHttpConnection& connection);
