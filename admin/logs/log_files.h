// The three logs in the application folder: accesses, file requests and
// posted forms. Each line is date|time|client address|text, ended by CR LF and
// complete on disk when the call returns (one open, one write, one close), so
// other programs may read the logs at any time and a deleted log simply starts
// again.
//
// The files are found whatever the letter case of their names; a missing log
// is created under its new-file name. Every writer throws std::system_error
// when the log cannot be opened or written; the line is then not written.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

struct TAppState;
class TMyHttpConnection;

// Names the readers and existence tests use.
inline constexpr const char* kAccessLogName = "zo3dodaer.log";
inline constexpr const char* kRequestLogName = "mp3reqst.log";
inline constexpr const char* kSearchLogName = "mp3search.log";
// Names a missing log is created under.
inline constexpr const char* kAccessLogNewName = "zo3dodaer.log";
inline constexpr const char* kRequestLogNewName = "mp3Reqst.log";
inline constexpr const char* kSearchLogNewName = "mp3Search.log";

enum class TLogFile { Access, Request, Search };

// The log's file as it exists in appDir whatever its case, else the path a
// new one is created under. appDir ends with "/".
std::string LogFilePath(const std::string& appDir, TLogFile log);

// Appends one line for the client at peerAddr. The text of the access and
// request logs is decoded as a URL path; the search log keeps it as given.
void AppendLogLine(const std::string& appDir, TLogFile log, std::string_view peerAddr,
                   std::string_view text);
void AppendLogLine(const std::string& appDir, TLogFile log, std::string_view peerAddr,
                   std::string_view text, std::time_t when);

void LogAccess(const TAppState& state, const TMyHttpConnection& connection, std::string_view text);
void LogRequest(const TAppState& state, const TMyHttpConnection& connection, std::string_view text);
void LogSearch(const TAppState& state, const TMyHttpConnection& connection, std::string_view text);
