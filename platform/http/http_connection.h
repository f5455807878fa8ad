// One client connection of the HTTP server component.
//
// The server owns its connections (shared pointers, so pending socket work
// keeps a closing connection alive until it has run out). A connection reads a
// request head, raises the server's events on the loop's thread and then sends
// whatever answer the event asked for. After the answer it waits for the next
// request when the request said "Connection: Keep-Alive", else it closes.
//
// An exception thrown by an event handler closes this connection (without a
// further answer) and nothing else.
#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/answer_stream.h"
#include "platform/http/http_types.h"
#include "platform/http/request_parser.h"

class THttpServer;

class THttpConnection : public std::enable_shared_from_this<THttpConnection> {
public:
    THttpConnection();
    virtual ~THttpConnection();
    THttpConnection(const THttpConnection&) = delete;
    THttpConnection& operator=(const THttpConnection&) = delete;

    // The current request.
    const std::string& Method() const { return Head_.Method; }
    const std::string& Version() const { return Head_.Version; }
    const std::string& Path() const { return Head_.Path; }
    const std::string& Params() const { return Head_.Params; }
    const std::vector<std::string>& RequestHeaders() const { return Head_.Headers; }
    const std::string& Host() const { return Head_.Host; }
    const std::string& ConnectionValue() const { return Head_.Connection; }
    std::int64_t RequestContentLength() const { return Head_.ContentLength; }

    // The client's IPv4 address in dotted form, and where it connected to.
    const std::string& PeerAddr() const { return PeerAddr_; }
    const std::string& LocalAddr() const { return LocalAddr_; }
    std::uint16_t LocalPort() const { return LocalPort_; }
    // The server's document folder when this connection was accepted.
    const std::string& DocDir() const { return DocDir_; }

    // The answer stream slot. A handler that answers by itself stores its
    // stream here and calls SendAnswerStream, which sends it (after any text
    // queued by SendStr) and then finishes the request. With nothing to send,
    // SendAnswerStream closes the connection.
    std::unique_ptr<TAnswerStream> AnswerStream;
    void SendAnswerStream();
    // The request is complete and its answer will come later: stops reading
    // and the idle clock, so a long wait (a cache rebuild) cannot lose it.
    void AwaitAnswer();
    // Queues text to go out at once, ahead of the answer stream.
    void SendStr(std::string text);
    // Close after the current answer whatever the keep-alive rule says.
    void CloseAfterAnswer() { CloseAfterAnswer_ = true; }
    // The not-found answer for this request, then close.
    void SendNotFound();
    // Drops the connection now, without sending anything more.
    void Close();
    bool Closed() const { return Closed_; }

    // Posted data: moves up to `size` received body bytes into `buffer` and
    // returns how many; 0 when nothing is waiting.
    std::size_t Receive(char* buffer, std::size_t size);

    THttpServer* Server() const { return Server_; }

private:
    friend class THttpServer;
    enum class TMode { Head, Body, Answering, Lingering };

    void Attach(THttpServer& server, asio::ip::tcp::socket socket, std::string docDir);
    void StartRead();
    void OnRead(std::size_t bytes);
    void ProcessInput();
    void ProcessBody();
    void Dispatch();
    void AfterEvent(THttpGetFlag flag);
    template <class F>
    bool Raise(F&& event);

    void SendBadRequest();
    void SendDocument(bool headOnly);
    void StartWriting();
    void WriteMore();
    void SendFileSlice(TFileStream& file);
    void FinishRequest();
    void Linger();
    void ArmTimer(std::chrono::milliseconds timeout);
    void StopTimer();

    THttpServer* Server_ = nullptr;
    std::unique_ptr<asio::ip::tcp::socket> Socket_;
    std::unique_ptr<asio::steady_timer> Timer_;
    std::string PeerAddr_, LocalAddr_, DocDir_;
    std::uint16_t LocalPort_ = 0;

    std::unique_ptr<TRequestParser> Parser_;
    TRequestHead Head_;
    TMode Mode_ = TMode::Head;
    std::string Input_;
    std::vector<char> ReadBuffer_;
    bool Reading_ = false;
    std::uint64_t TimerGeneration_ = 0;

    std::string Pending_;   // text queued by SendStr, not yet being written
    std::string InFlight_;  // text the socket is writing now
    bool Writing_ = false;
    bool AnswerHandedOver_ = false;  // SendAnswerStream was called for this request
    bool CloseAfterAnswer_ = false;
    bool Closed_ = false;
};
