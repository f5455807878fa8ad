// A blocking loopback HTTP client that speaks exact bytes, for checking the
// server's answers byte for byte. Every read is bounded by a receive timeout,
// so a server that never answers fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

class TRawClient {
  public:
    // Connects to 127.0.0.1:port; throws std::system_error when it cannot.
    explicit TRawClient(std::uint16_t port,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
    ~TRawClient();
    TRawClient(const TRawClient&) = delete;
    TRawClient& operator=(const TRawClient&) = delete;

    void Send(std::string_view bytes);
    // Everything until the server closes (or the timeout passes).
    std::string ReadAll();
    // One answer: the header up to the blank line and as many body bytes as
    // its Content-Length says (none without that line).
    std::string ReadAnswer();
    // Whether the server closes the connection, without sending anything
    // more, before the timeout.
    bool ClosedByServer();
    // Whether a read within `wait` finds the connection still open and silent.
    bool StillOpenAfter(std::chrono::milliseconds wait);

  private:
    // Reads more into Buffer_; false on close, timeout or error.
    bool Fill();

    int Fd_ = -1;
    std::string Buffer_;
    bool Eof_ = false;
};

// One request on a new connection; the answer is everything until the close.
std::string Exchange(std::uint16_t port, std::string_view request);

// "Authorization: Basic ..." header line (with its CR LF) for user:password.
std::string BasicLine(std::string_view user, std::string_view password);
std::string Base64(std::string_view bytes);

// A port that was free a moment ago (bound with port 0, then released).
std::uint16_t PickFreePort();

// The value of a header in an answer ("Content-Length"), or empty.
std::string AnswerHeader(const std::string& answer, std::string_view name);
std::string AnswerBody(const std::string& answer);
std::string StatusLine(const std::string& answer);
