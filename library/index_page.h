// Folder index pages: a folder read into sorted index lines (GetRawIndex),
// the lines turned into the HTML listing with Listen and Download links
// (GetIndex), the search form (GetSearchStr) and the whole page
// (GenerateIndex).
//
// Paths use "/" as the separator (the platform's), so the library path of a
// folder reads /Rock/ and its folder part runs up to its last "/".
//
// Pages are HTML: every value that comes from the library (file and folder
// names, tag texts, folder paths) and from the request (the Host value, the
// search target) is written with &, <, > and the double quote as character
// entity references, in text and inside attributes. The lines of GetRawIndex
// stay raw; escaping happens where they are written into a page.
//
// MapUrlToFile's error for a bad root marker passes through every function
// here (it ends the request); nothing else throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_types.h"
#include "server/app_state.h"
#include "server/my_http_connection.h"

// The product's home page, linked from the footer of every folder page.
inline constexpr std::string_view kHomePageUrl = "https://quaverly.example/";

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

// The same from the Host value as a plain text.
std::string SearchForm(std::string_view host, std::string_view target);

// The whole folder page of a request path (title, heading, listing, search
// form, footer), or nothing when the folder does not exist. Absolute links use
// state.RequestHost as it stands.
std::optional<std::string> IndexPage(const TAppState& state, std::string_view path,
                                     const TMyHttpConnection& connection);

// Answers a folder page; leaves the flag alone when the folder does not exist.
void GenerateIndex(TAppState& state, const std::string& path, THttpGetFlag& flag,
                   TMyHttpConnection& connection);

// The folder part of a path: up to and including its last "/" (empty without one).
std::string FolderPart(std::string_view path);
