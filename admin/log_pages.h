// The pages that show and summarise the logs: "/_log" (counters and every log
// line), "/_stats" (delivered files by count) and "/_access" (requests by
// client address, or the lines of one address). They hold nothing between
// requests and read each log they show once, front to back.
//
// Every text that comes from a log or from the request is HTML-escaped.
// The builders throw std::system_error when a log cannot be read; page code
// does not catch it, so the connection is closed without an answer.
#pragma once

#include <string>
#include <string_view>

#include "platform/http/http_types.h"
#include "server/app_state.h"
#include "server/my_http_connection.h"

// Page bodies, as the page operations send them.
std::string LogPageText(const TAppState& state);
std::string StatsPageText(const TAppState& state);
// query: the request's text after "?", empty when it has none.
std::string AccessPageText(const TAppState& state, std::string_view query);

// The delivered files of the request log, highest count first; also the text
// of the statistics template tag.
std::string RawStats(const TAppState& state);
// The client addresses of the access log, highest count first, each linked to
// its own lines.
std::string RawAccess(const TAppState& state);
// The access log lines of one address, oldest first; every line when the
// address is empty.
std::string RawAccessByIp(const TAppState& state, std::string_view address);

void GenerateLog(TAppState& state, const std::string& path, THttpGetFlag& flag,
                 TMyHttpConnection& connection);
void GenerateStats(TAppState& state, const std::string& path, THttpGetFlag& flag,
                   TMyHttpConnection& connection);
void GenerateAccess(TAppState& state, const std::string& path, THttpGetFlag& flag,
                    TMyHttpConnection& connection);
