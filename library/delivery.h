// File delivery: the header block with the "icy-name:" title that stream
// players show, then the file itself, sent by the connection with sendfile.
// Counts the delivery and logs it in the request log.
//
// A bad root marker (from MapUrlToFile) ends the request before anything is
// counted; a file that cannot be opened throws std::system_error after the
// counters rose: either way the connection closes without an answer.
#pragma once

#include <string>
#include <string_view>

#include "platform/http/http_types.h"
#include "server/app_state.h"
#include "server/my_http_connection.h"

void GenerateMP3(TAppState& state, const std::string& path, THttpGetFlag& flag,
                 TMyHttpConnection& connection);

// The "icy-name:" value: the display title, or the file name, without the
// control bytes that would break the header block.
std::string IcyName(const TAppState& state, std::string_view requestPath,
                    const std::string& filePath, const std::string& songRecord, std::uint64_t size);
