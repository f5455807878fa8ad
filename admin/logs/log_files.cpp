/*
 * Writes the three logs. Each line is built from the local date and time, the client address and
 * the text, then appended to the file LogFilePath picks. The Log helpers take the address from the
 * connection and the moment from the clock. The overload with a time lets the caller set the
 * moment.
 */
#include "admin/logs/log_files.h"

#include "library/paths/url_path.h"
#include "platform/file_lookup.h"
#include "platform/locale_text.h"
#include "platform/text_file.h"
#include "server/app_state.h"
#include "server/my_http_connection.h"

namespace {

// Maps the enum to the name a new file is created under. The return after the switch covers a
// value outside the three enumerators.
const char* NewFileName(TLogFile log) {
    switch (log) {
        case TLogFile::Access:
            return kAccessLogNewName;
        case TLogFile::Request:
            return kRequestLogNewName;
        case TLogFile::Search:
            return kSearchLogNewName;
    }
    return kAccessLogNewName;
}

}  // namespace

std::string LogFilePath(const std::string& appDir, TLogFile log) {
    // DataFilePath prefers an existing file of any case, so "mp3reqst.log"
    // written by an older run is appended to rather than shadowed.
    return DataFilePath(appDir, NewFileName(log));
}

void AppendLogLine(const std::string& appDir, TLogFile log, std::string_view peerAddr,
                   std::string_view text, std::time_t when) {
    std::string line = LocalShortDate(when);
    line += '|';
    line += LocalLongTime(when);
    line += '|';
    line += peerAddr;
    line += '|';
    // Search text is stored as posted. Access and request text is stored decoded as a URL path, so
    // the pages read it already decoded.
    line += log == TLogFile::Search ? std::string(text) : UrlDecodePath(text);
    AppendTextLine(LogFilePath(appDir, log), line);
}

void AppendLogLine(const std::string& appDir, TLogFile log, std::string_view peerAddr,
                   std::string_view text) {
    AppendLogLine(appDir, log, peerAddr, text, std::time(nullptr));
}

void LogAccess(const TAppState& state, const TMyHttpConnection& connection, std::string_view text) {
    AppendLogLine(state.AppDir, TLogFile::Access, connection.PeerAddr(), text);
}

void LogRequest(const TAppState& state, const TMyHttpConnection& connection,
                std::string_view text) {
    AppendLogLine(state.AppDir, TLogFile::Request, connection.PeerAddr(), text);
}

void LogSearch(const TAppState& state, const TMyHttpConnection& connection, std::string_view text) {
    AppendLogLine(state.AppDir, TLogFile::Search, connection.PeerAddr(), text);
}
