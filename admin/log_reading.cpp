/*
 * Finds a log's file whatever its letter case and hands its lines to a callback one at a time,
 * oldest first.
 */
#include "admin/log_reading.h"

#include "platform/file_lookup.h"
#include "platform/text_file.h"

std::optional<std::string> ExistingLogPath(const std::string& appDir, TLogFile log) {
    std::string path = LogFilePath(appDir, log);
    if (!FileExistsNoCase(path)) return std::nullopt;
    return path;
}

void ForEachLogLine(const std::string& path, const std::function<void(const std::string&)>& visit) {
    TTextLineReader reader(path);
    std::string line;
    while (reader.Next(line)) visit(line);
}
