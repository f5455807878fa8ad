// Maps a request path onto the document folder for the fall-through file
// answer. The path is used as received (not URL-decoded).
#pragma once

#include <optional>
#include <string>

// The existing file (found ignoring letter case), or nothing: also for an empty
// document folder, a path with a ".." segment, or a folder.
std::optional<std::string> MapDocumentPath(const std::string& docDir, const std::string& path);
