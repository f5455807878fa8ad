// The application object: owns the HTTP server component, the application
// state, the page routes and the one-second timer, and carries out starting,
// stopping, restarting and shutting down. Everything runs on the thread that
// runs the io_context.
//
// Menu commands and timer ticks catch their own failures and show them in a
// message box; FormCreate lets a failure escape (the program cannot start).
#pragma once

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <functional>
#include <string>

#include "platform/http/http_server.h"
#include "platform/main_view.h"
#include "server/app_state.h"
#include "server/dispatch.h"

class TZO3Dodaer {
public:
    TZO3Dodaer(asio::io_context& io, std::string appDir, TMainView& view);
    ~TZO3Dodaer();
    TZO3Dodaer(const TZO3Dodaer&) = delete;
    TZO3Dodaer& operator=(const TZO3Dodaer&) = delete;

    void FormCreate();

    // Menu commands.
    void RebuildSearchCache1Click();
    void StartServer1Click();
    void StopServer1Click();
    void Exit1Click();

    void Timer1Timer();
    void ReadIni();

    TAppState& State() { return State_; }
    THttpServer& Server() { return hServ_; }
    TPageRoutes& Routes() { return Routes_; }
    bool Closed() const { return Closed_; }

    // Called once when the main window closes; the program then ends.
    std::function<void()> OnClose;

private:
    void hServServerStarted();
    void hServServerStopped();
    void hServClientConnect(THttpConnection& connection);
    void hServClientDisconnect(THttpConnection& connection);
    void hServAnswerSent(THttpConnection& connection);

    void EnsureSupervisorAccount();
    void EnableTimer();
    void Close();
    asio::awaitable<void> Restart();
    template <class F>
    void RunCommand(F&& command);

    asio::io_context& Io_;
    TMainView& View_;
    TAppState State_;
    TPageRoutes Routes_;
    THttpServer hServ_;
    TRequestDispatcher Dispatcher_;
    asio::steady_timer Timer1_;
    bool TimerEnabled_ = false;
    bool Closed_ = false;
};
