// The program's connection class: what the dispatcher and the page generators
// keep per connection besides the component's request items.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/http/http_connection.h"

class TMyHttpConnection : public THttpConnection {
public:
    ~TMyHttpConnection() override;

    std::vector<char> PostBuffer;  // body of the current POST, then a 0 byte
    std::int32_t PostBufferSize = 0;
    std::int32_t PostReceived = 0;
    std::string AuthUser;      // the access account, remembered by the "Access" login check
    std::string AuthPassword;  // for the absolute links of playlists
    bool Downloading = false;  // a file delivery has started on this connection
    bool Delivering = false;   // ... and is still sending (counted in DownCurrent)
};
