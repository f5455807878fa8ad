// The HTTP server component: an IPv4 listener on 0.0.0.0 and the connections
// it accepts, all driven by one asio io_context on one thread.
//
// Events (raised on the loop's thread): started and stopped (posted, like
// window messages, so they arrive after the call that caused them), client
// connect and disconnect, get document (GET and HEAD; the flag is preset to
// SendDoc), post document (the flag is preset to NotFound) and posted data.
//
// Start throws std::system_error when the port cannot be listened on (or
// std::invalid_argument for a port that is no number); nothing else throws.
#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/http/http_connection.h"
#include "platform/http/http_types.h"

class THttpServer {
public:
    explicit THttpServer(asio::io_context& io);
    ~THttpServer();
    THttpServer(const THttpServer&) = delete;
    THttpServer& operator=(const THttpServer&) = delete;

    asio::io_context& Io() { return Io_; }

    // Decimal port text; "0" takes any free port. Changing it while listening
    // moves the listener to the new port at once.
    void SetPort(const std::string& port);
    const std::string& Port() const { return Port_; }
    std::uint16_t BoundPort() const { return BoundPort_; }

    // Where the fall-through file answer looks; empty serves no file.
    void SetDocDir(const std::string& dir) { DocDir_ = dir; }
    const std::string& DocDir() const { return DocDir_; }

    template <class TConnection>
    void SetClientClass() {
        MakeConnection_ = [] { return std::make_shared<TConnection>(); };
    }

    void Start();
    // Stops listening and closes every open connection.
    void Stop();
    bool Listening() const { return Acceptor_ != nullptr; }
    std::size_t ConnectionCount() const { return Connections_.size(); }

    std::function<void()> OnServerStarted;
    std::function<void()> OnServerStopped;
    std::function<void(THttpConnection&)> OnClientConnect;
    std::function<void(THttpConnection&)> OnClientDisconnect;
    std::function<void(THttpConnection&, THttpGetFlag&)> OnGetDocument;
    std::function<void(THttpConnection&, THttpGetFlag&)> OnPostDocument;
    std::function<void(THttpConnection&, int)> OnPostedData;
    // An answer has gone out to its last byte (before keep-alive or close).
    std::function<void(THttpConnection&)> OnAnswerSent;

    THttpLimits Limits;

private:
    friend class THttpConnection;
    void Accept();
    void OnAccepted(const std::error_code& error, asio::ip::tcp::socket socket);
    void ConnectionClosed(THttpConnection& connection);
    void CloseListener();

    asio::io_context& Io_;
    std::string Port_ = "80";
    std::uint16_t BoundPort_ = 0;
    std::string DocDir_;
    std::function<std::shared_ptr<THttpConnection>()> MakeConnection_;
    std::unique_ptr<asio::ip::tcp::acceptor> Acceptor_;
    asio::steady_timer Backoff_;
    std::set<std::shared_ptr<THttpConnection>> Connections_;
    std::shared_ptr<bool> Alive_;  // lets posted events notice the server is gone
};
