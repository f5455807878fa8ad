// Reading the logs back for the administration pages: one pass per log and
// page, through the text reader, so a log of any size is never held whole.
// ForEachLogLine throws std::system_error when the log cannot be read.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "admin/logs/log_files.h"

// The log's file when it exists in appDir (whatever the case of its name).
std::optional<std::string> ExistingLogPath(const std::string& appDir, TLogFile log);

// Calls visit with every line of the file, oldest first.
void ForEachLogLine(const std::string& path, const std::function<void(const std::string&)>& visit);
