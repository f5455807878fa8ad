// File and folder lookup that ignores the letter case of names.
//
// The library's owners expect Song.MP3 to be found as Song.mp3 and INDEX.HTM as
// index.htm, as on the desktop systems the collections come from. Every lookup
// tries the exact path first (one stat) and only then compares each path
// component with the folder's entries, folding the letters a to z.
// Paths use "/" as the separator. Nothing here throws.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// The path as it exists on disk, or nothing when no file or folder matches.
std::optional<std::string> FindPathNoCase(const std::string& path);

bool FileExistsNoCase(const std::string& path);    // a file, not a folder
bool FolderExistsNoCase(const std::string& path);  // a folder, not a file

// A data file in the application folder: the existing file whatever the case
// of its name, else dir + name (the name a new file is created under).
std::string DataFilePath(const std::string& dir, const std::string& name);

// Size and last-write time of an existing file (exact path, no case folding).
struct TFileInfo {
    bool IsFolder = false;
    std::uint64_t Size = 0;
    std::time_t ModifiedUtc = 0;  // seconds since the epoch
};
std::optional<TFileInfo> StatPath(const std::string& path);
