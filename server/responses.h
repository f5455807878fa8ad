// The one way a generated page leaves: status line, content type, optional
// extra lines, length, blank line and body, handed to the connection as one
// stream. The connection sends it and finishes the request.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/http/http_types.h"
#include "server/app_state.h"
#include "server/my_http_connection.h"

void SendPage(TMyHttpConnection& connection, THttpGetFlag& flag, std::string_view mediaType,
              const std::vector<std::string>& extraLines, std::string_view body);

// A one-line message page: the server name and the message as title and heading.
void SimpleOut(const TAppState& state, TMyHttpConnection& connection, THttpGetFlag& flag,
               std::string_view message);

// An error status (such as "413 Request Entity Too Large") with a short page,
// after which the connection closes.
void SendErrorPage(TMyHttpConnection& connection, THttpGetFlag& flag, std::string_view status);
