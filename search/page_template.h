// Page templates: HTML files in the first root's top folder whose "<MP3...>"
// tags the server fills in, for folder pages (GenerateHTML) and for search
// results (ParseHTML). One template serves every folder: /Rock/index.htm is
// answered from the top folder's index.htm with the listing of /Rock/.
//
// A template that cannot be read (std::system_error) and a bad root marker
// (std::runtime_error from MapUrlToFile) end the request: the connection is
// closed without an answer.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_types.h"
#include "server/app_state.h"
#include "server/my_http_connection.h"

// The template for a request or target path: the file of the same name in the
// first root's top folder, or the empty text when there is none.
std::string TemplateFor(const TAppState& state, std::string_view path);

// Answers a folder page from its template; leaves the flag alone (so the file
// itself or the not-found answer goes out) when there is no template.
void GenerateHTML(TAppState& state, const std::string& path, THttpGetFlag& flag,
                  TMyHttpConnection& connection);

// Answers a search through the template that its target names. q is the
// upper-cased search text; results are search-cache lines, sorted.
void ParseHTML(TAppState& state, TMyHttpConnection& connection, const std::string& target,
               const std::string& q, const std::vector<std::string>& results);

// What differs between a folder page and search results.
struct TTemplateRun {
    std::string TemplateFile;  // path on disk
    std::string TemplateName;  // its file name: the link suffix of the listing
    std::string Folder;        // library path of the listed folder, ending in "/"
    std::string PathText;      // the value of <MP3PATH>, unescaped
    std::string SearchText;    // the value of <MP3SEARCHSTR>, unescaped
    std::function<std::vector<std::string>()> Entries;  // read again for every listing
};

// The page text of a template run.
std::string FillTemplate(const TAppState& state, const TMyHttpConnection& connection,
                         const TTemplateRun& run);
