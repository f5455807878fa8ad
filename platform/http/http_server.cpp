/*
 * Runs the listener and keeps the set of accepted connections. Start binds an IPv4 acceptor and
 * begins a chain of Accept calls, and each accept result goes to OnAccepted. OnAccepted builds a
 * connection (through the client-class factory when one is set), adds it to Connections_, re-arms
 * the accept, raises the connect event and then starts the header timer and the first read. Posted
 * events and asynchronous handlers hold a copy of Alive_, which the destructor clears, so
 * callbacks that run late return without touching the server. ConnectionClosed raises the
 * disconnect event and removes the connection from the set.
 */
#include "platform/http/http_server.h"

#include <asio/post.hpp>
#include <charconv>
#include <csignal>
#include <stdexcept>
#include <vector>

namespace {

std::uint16_t ParsePort(const std::string& text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only a whole decimal number up to 65535 passes; "", "80x", "-1" and "70000" all throw.
    if (ec != std::errc() || end != text.data() + text.size() || value > 65535)
        throw std::invalid_argument("Invalid port number: " + text);
    return static_cast<std::uint16_t>(value);
}

bool OutOfDescriptors(const std::error_code& ec) {
    return ec == std::errc::too_many_files_open || ec == std::errc::too_many_files_open_in_system ||
           ec == std::errc::no_buffer_space || ec == std::errc::not_enough_memory;
}

}  // namespace

THttpServer::THttpServer(asio::io_context& io)
    : Io_(io), Backoff_(io), Alive_(std::make_shared<bool>(true)) {
    // sendfile to a socket the client has closed must fail with EPIPE, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
}

THttpServer::~THttpServer() {
    *Alive_ = false;
    // The handlers are cleared first so the closes below raise no events into a program that is
    // being torn down.
    OnServerStarted = nullptr;
    OnServerStopped = nullptr;
    OnClientConnect = nullptr;
    OnClientDisconnect = nullptr;
    CloseListener();
    // Loops over a copy, so changes to Connections_ while connections close cannot invalidate the
    // iteration.
    const std::vector<std::shared_ptr<THttpConnection>> open(Connections_.begin(),
                                                             Connections_.end());
    for (const auto& connection : open) connection->Close();
}

void THttpServer::SetPort(const std::string& port) {
    // The same text does nothing, so setting the current port does not restart the listener.
    if (port == Port_) return;
    Port_ = port;
    if (Listening()) {
        CloseListener();
        Start();
    }
}

void THttpServer::Start() {
    if (Listening()) return;
    const std::uint16_t port = ParsePort(Port_);
    auto acceptor = std::make_unique<asio::ip::tcp::acceptor>(Io_);
    const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::any(), port);
    acceptor->open(endpoint.protocol());
    acceptor->set_option(asio::ip::tcp::acceptor::reuse_address(true));
    acceptor->bind(endpoint);
    acceptor->listen(asio::socket_base::max_listen_connections);
    // With port "0" the system chooses the port; BoundPort_ reads back the one actually bound.
    BoundPort_ = acceptor->local_endpoint().port();
    // Acceptor_ is set only after open, bind and listen have all succeeded, so a throw from any of
    // them leaves the server not listening.
    Acceptor_ = std::move(acceptor);
    Accept();
    asio::post(Io_, [this, alive = Alive_] {
        if (*alive && OnServerStarted) OnServerStarted();
    });
}

void THttpServer::Stop() {
    // Read before CloseListener, which clears Acceptor_; the stopped event is posted only when a
    // listener really went away.
    const bool wasListening = Listening();
    CloseListener();
    const std::vector<std::shared_ptr<THttpConnection>> open(Connections_.begin(),
                                                             Connections_.end());
    for (const auto& connection : open) connection->Close();
    if (wasListening) {
        asio::post(Io_, [this, alive = Alive_] {
            if (*alive && OnServerStopped) OnServerStopped();
        });
    }
}

void THttpServer::CloseListener() {
    // Cancelling the backoff wait stops a pending retry from starting a new accept after the
    // listener is closed.
    Backoff_.cancel();
    if (!Acceptor_) return;
    std::error_code ec;
    Acceptor_->close(ec);
    Acceptor_.reset();
    BoundPort_ = 0;
}

void THttpServer::Accept() {
    Acceptor_->async_accept([this, alive = Alive_, acceptor = Acceptor_.get()](
                                const std::error_code& ec, asio::ip::tcp::socket socket) {
        // A listener closed or replaced since: its pending accept ends here.
        if (!*alive || Acceptor_.get() != acceptor) return;
        OnAccepted(ec, std::move(socket));
    });
}

void THttpServer::OnAccepted(const std::error_code& ec, asio::ip::tcp::socket socket) {
    // Closing the acceptor ends its pending accept with operation_aborted, which is no error to
    // retry.
    if (ec == asio::error::operation_aborted) return;
    if (ec) {
        if (OutOfDescriptors(ec)) {
            // Pending connections wait in the backlog until descriptors free up.
            Backoff_.expires_after(Limits.AcceptBackoff);
            Backoff_.async_wait([this, alive = Alive_](const std::error_code& error) {
                if (*alive && !error && Acceptor_) Accept();
            });
        } else {
            // Other accept errors concern only that one client, so accepting resumes at once.
            Accept();
        }
        return;
    }
    auto connection = MakeConnection_ ? MakeConnection_() : std::make_shared<THttpConnection>();
    connection->Attach(*this, std::move(socket), DocDir_);
    Connections_.insert(connection);
    // Accepting again before raising the connect event keeps the listener running even when the
    // handler throws or takes long.
    Accept();
    try {
        if (OnClientConnect) OnClientConnect(*connection);
    } catch (...) {
        connection->Close();
        return;
    }
    // The connect handler may have closed the connection itself, and then no timer or read is
    // started.
    if (connection->Closed()) return;
    connection->ArmTimer(Limits.HeaderTimeout);
    connection->StartRead();
}

void THttpServer::ConnectionClosed(THttpConnection& connection) {
    // This reference keeps the connection alive through the disconnect event and the erase from
    // the set.
    auto self = connection.shared_from_this();
    try {
        if (OnClientDisconnect) OnClientDisconnect(connection);
    } catch (...) {
        // The connection is gone either way; a failing display update must not keep it.
    }
    Connections_.erase(self);
}
