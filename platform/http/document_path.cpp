/*
 * Joins a request path to the document folder and returns the file as found on disk, letter case
 * ignored.
 */
#include "platform/http/document_path.h"

#include "platform/file_lookup.h"

namespace {

bool HasParentSegment(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Only a segment that is exactly ".." counts; "a..b" or "..." passes.
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::optional<std::string> MapDocumentPath(const std::string& docDir, const std::string& path) {
    // An empty document folder must never turn into the file-system root.
    if (docDir.empty() || HasParentSegment(path)) return std::nullopt;
    std::string file = docDir;
    const bool dirHasSeparator = file.back() == '/';
    const bool pathHasSeparator = !path.empty() && path.front() == '/';
    // Exactly one "/" at the seam: "/docs/" and "/a.htm" give "/docs/a.htm".
    if (dirHasSeparator && pathHasSeparator)
        file.pop_back();
    else if (!dirHasSeparator && !pathHasSeparator)
        file += '/';
    file += path;
    // A path ending in "/" asks for the folder's index.html; a folder named without the slash
    // fails the file test below.
    if (file.back() == '/') file += "index.html";
    if (!FileExistsNoCase(file)) return std::nullopt;
    return FindPathNoCase(file);
}
