/*
 * Runs the application. It owns the shared state, the HTTP server, the route table with its
 * dispatcher, and a one-second timer. The constructor wires the library, search and admin pages
 * into the routes, and FormCreate then hooks the server events, reads the settings and may start
 * the server. Server events keep the connection and download counters and redraw the status bar.
 * Menu commands run through RunCommand, so their failures become messages. Deferred work waits in
 * the state until the timer fires: building the cache, minimizing, shutting down or restarting.
 */
#include "app/zo3dodaer.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <exception>

#include "admin/admin_routes.h"
#include "config/password_verifier.h"
#include "library/library_routes.h"
#include "search/search_routes.h"
#include "config/settings.h"
#include "server/my_http_connection.h"

namespace {

constexpr std::chrono::seconds kTimerInterval{1};
constexpr const char* kDefaultSupervisor = "admin";

}  // namespace

TZO3Dodaer::TZO3Dodaer(asio::io_context& io, std::string appDir, TMainView& view)
    : Io_(io), View_(view), hServ_(io), Dispatcher_(State_, Routes_), Timer1_(io) {
    State_.AppDir = std::move(appDir);
    // A trailing slash is added so file names can be appended directly; "/opt/q" becomes
    // "/opt/q/".
    if (!State_.AppDir.empty() && State_.AppDir.back() != '/') State_.AppDir += '/';
    State_.View = &View_;
    // Page code can ask for a timer tick through the state without holding the application.
    State_.EnableTimer = [this] { EnableTimer(); };
    ConnectLibraryPages(State_, Routes_);
    ConnectSearch(State_, Routes_, Io_);
    ConnectAdminPages(State_, Routes_);
}

TZO3Dodaer::~TZO3Dodaer() = default;

void TZO3Dodaer::FormCreate() {
    State_.CacheRebuilding = false;
    State_.PendingAction = kNothingPending;
    View_.ShowStatus(2, kVersionText);
    State_.SongList.clear();
    State_.ServerActive = false;
    State_.RequestHost.clear();

    // The handlers are set before ReadIni and any Start, so the first server events already reach
    // the dispatcher.
    hServ_.SetClientClass<TMyHttpConnection>();
    hServ_.OnServerStarted = [this] { hServServerStarted(); };
    hServ_.OnServerStopped = [this] { hServServerStopped(); };
    hServ_.OnClientConnect = [this](THttpConnection& c) { hServClientConnect(c); };
    hServ_.OnClientDisconnect = [this](THttpConnection& c) { hServClientDisconnect(c); };
    hServ_.OnGetDocument = [this](THttpConnection& c, THttpGetFlag& f) {
        Dispatcher_.hServGetDocument(c, f);
    };
    hServ_.OnPostDocument = [this](THttpConnection& c, THttpGetFlag& f) {
        Dispatcher_.hServPostDocument(c, f);
    };
    hServ_.OnPostedData = [this](THttpConnection& c, int error) {
        Dispatcher_.hServPostedData(c, error);
    };
    hServ_.OnAnswerSent = [this](THttpConnection& c) { hServAnswerSent(c); };

    ReadIni();
    // This runs after ReadIni, so a password already stored in the settings is kept.
    EnsureSupervisorAccount();
    State_.MinimizePending = false;
    State_.BuildCacheIfEmpty = false;
    if (Routes_.LoadSearchCache) Routes_.LoadSearchCache();
    if (State_.Settings.AutoStart) {
        State_.MinimizePending = true;
        State_.BuildCacheIfEmpty = true;
        // A failing automatic start becomes a message and FormCreate goes on. Minimizing and
        // building an empty cache wait for the first tick.
        RunCommand([this] { hServ_.Start(); });
    }
    Updbar(State_);
    EnableTimer();
}

// A new installation gets a random supervisor password, shown once; only its
// verifier is stored.
void TZO3Dodaer::EnsureSupervisorAccount() {
    TSettings& settings = State_.Settings;
    if (settings.SupervisorPasswordStored) return;
    const std::string password = GenerateRandomPassword();
    settings.SupervisorPassword = MakePasswordVerifier(password);
    if (settings.SupervisorUser.empty()) settings.SupervisorUser = kDefaultSupervisor;
    settings.SupervisorPasswordStored = true;
    View_.ShowNotice("Supervisor account created: user \"" + settings.SupervisorUser +
                     "\", password \"" + password +
                     "\". Note it now: it is stored only as a hash and not shown again.");
    // If saving fails, the new account still works in memory and the failure is shown as a
    // message.
    try {
        WriteIni(State_.AppDir, settings);
    } catch (const std::exception& e) {
        View_.ShowMessage(std::string(e.what()) + ": the account lasts until the program ends.");
    }
}

void TZO3Dodaer::ReadIni() {
    ::ReadIni(State_.AppDir, State_.Settings);
    State_.VerifiedLogins.Clear();
    // A password the settings held in plain text is stored again as a verifier. If that fails, the
    // program goes on with a message.
    if (State_.Settings.SupervisorPasswordWasPlain) {
        try {
            StoreSupervisorPassword(State_.AppDir, State_.Settings);
        } catch (const std::exception& e) {
            View_.ShowMessage(std::string(e.what()) + ": the supervisor password stays unhashed.");
        }
    }
    // The folder and port take effect at the next Start.
    hServ_.SetDocDir(State_.Settings.DocDir);
    hServ_.SetPort(State_.Settings.Port);
}

template <class F>
void TZO3Dodaer::RunCommand(F&& command) {
    try {
        command();
    } catch (const std::exception& e) {
        View_.ShowMessage(e.what());
    }
}

void TZO3Dodaer::RebuildSearchCache1Click() {
    RunCommand([this] {
        if (Routes_.RebuildSearchCache) Routes_.RebuildSearchCache();
    });
}

void TZO3Dodaer::StartServer1Click() {
    RunCommand([this] {
        // The settings are read again before each start, so edits to the settings file apply.
        ReadIni();
        hServ_.Start();
    });
}

void TZO3Dodaer::StopServer1Click() {
    RunCommand([this] { hServ_.Stop(); });
}

void TZO3Dodaer::Exit1Click() {
    Close();
}

void TZO3Dodaer::Close() {
    // Close works only once. OnClose is what ends the event loop.
    if (Closed_) return;
    Closed_ = true;
    TimerEnabled_ = false;
    Timer1_.cancel();
    if (OnClose) OnClose();
}

void TZO3Dodaer::EnableTimer() {
    // Only one wait is pending at a time: TimerEnabled_ stays true until the tick runs, so
    // repeated calls add nothing.
    if (TimerEnabled_ || Closed_) return;
    TimerEnabled_ = true;
    Timer1_.expires_after(kTimerInterval);
    Timer1_.async_wait([this](const std::error_code& ec) {
        // A wait cancelled by Close ends here with an error code and does nothing.
        if (ec || !TimerEnabled_ || Closed_) return;
        RunCommand([this] { Timer1Timer(); });
    });
}

void TZO3Dodaer::Timer1Timer() {
    // The flag is cleared first, so work inside the tick can arm the next tick.
    TimerEnabled_ = false;  // every tick is a one-shot
    if (State_.BuildCacheIfEmpty && State_.SongList.empty() && Routes_.RebuildSearchCache)
        Routes_.RebuildSearchCache();
    if (State_.MinimizePending) {
        View_.Minimize();
        State_.MinimizePending = false;
    }
    switch (State_.PendingAction) {
        case kShutdownRequested:
            Close();
            break;
        case kRestartRequested:
            // A restart waits until no connection is open; otherwise the tick is armed again and
            // checks a second later.
            if (State_.ConnCurrent <= 0)
                asio::co_spawn(Io_, Restart(), asio::detached);
            else
                EnableTimer();
            break;
        default:
            break;
    }
}

// Waits for the stopped event on the loop instead of nesting it, so other
// events go on running meanwhile.
asio::awaitable<void> TZO3Dodaer::Restart() {
    hServ_.Stop();
    // Each pass gives the loop one turn, so the stopped event can clear ServerActive. Closing
    // during the wait ends the coroutine.
    while (State_.ServerActive && !Closed_)
        co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
    if (Closed_) co_return;
    RunCommand([this] {
        ReadIni();
        hServ_.Start();
    });
    // The pending restart is cleared even when Start failed, so a failed restart is not tried
    // again.
    State_.PendingAction = kNothingPending;
}

void TZO3Dodaer::hServServerStarted() {
    State_.ServerActive = true;
    Updbar(State_);
    View_.ShowNotice(
        "Quaverly is listening: open http://localhost:" + std::to_string(hServ_.BoundPort()) + "/");
}

void TZO3Dodaer::hServServerStopped() {
    State_.ServerActive = false;
    Updbar(State_);
}

void TZO3Dodaer::hServClientConnect(THttpConnection& connection) {
    // RequestHost keeps the Host value of the latest connection.
    State_.RequestHost = connection.Host();
    ++State_.ConnCurrent;
    ++State_.ConnTotal;
    Updbar(State_);
}

void TZO3Dodaer::hServAnswerSent(THttpConnection& connection) {
    auto& my = static_cast<TMyHttpConnection&>(connection);
    // Only connections marked as delivering count down, so ordinary page answers leave DownCurrent
    // alone. Clearing the mark keeps the disconnect handler from counting the same download down
    // twice.
    if (!my.Delivering) return;
    my.Delivering = false;
    --State_.DownCurrent;
    Updbar(State_);
}

// A delivery that its connection cut short ends here; one that finished was
// already counted down when its last byte went out.
void TZO3Dodaer::hServClientDisconnect(THttpConnection& connection) {
    auto& my = static_cast<TMyHttpConnection&>(connection);
    if (my.Delivering) {
        my.Delivering = false;
        --State_.DownCurrent;
    }
    // Every disconnect pairs with the increment in hServClientConnect.
    --State_.ConnCurrent;
    Updbar(State_);
}
