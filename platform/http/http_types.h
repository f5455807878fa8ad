// Values shared by the HTTP server component and the program that uses it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// What the component does after a get-document or post-document event.
enum class THttpGetFlag : int {
    SendDoc = 0,         // answer with the mapped file of the document folder (GET preset)
    SendStream = 1,      // send the connection's answer stream
    WillSendMyself = 2,  // the program hands over its answer, now or later
    NotFound = 3,        // the not-found answer, then close (POST preset)
    AcceptData = 4,      // POST only: deliver the body through posted-data events
};

// Bounds that keep one client from holding the server's memory or sockets.
struct THttpLimits {
    std::size_t MaxLineLength = 8 * 1024;  // request line or one header line
    std::size_t MaxHeaderLines = 100;
    std::chrono::milliseconds HeaderTimeout{30'000};  // accept -> complete request header
    std::chrono::milliseconds IdleTimeout{60'000};    // between kept-alive requests, or in a body
    std::chrono::milliseconds LingerTimeout{2'000};   // waiting for the client's close
    std::chrono::milliseconds AcceptBackoff{100};     // after running out of descriptors
};
