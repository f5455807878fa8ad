// Shutdown, restart and the connection counters, driven over HTTP.
#include <gtest/gtest.h>

#include "raw_http.h"
#include "server/app_state.h"
#include "server_fixture.h"

namespace {

using namespace std::chrono_literals;

class LifecycleTest : public TServerTest {
  protected:
    void SetUp() override {
        WriteFile(Root() / "home.txt", "home");
        // Every test starts with the server running and home.txt served.
        Start();
    }
    // Sends the supervisor login line and returns only the body.
    std::string Admin(const std::string& path) { return AnswerBody(Get(path, SupervisorLine())); }
    std::int32_t Pending() {
        return Server().RunOnLoop([this] { return Server().App().State().PendingAction; });
    }
};

TEST_F(LifecycleTest, FirstShutdownRefusesOrdinaryPagesSecondEndsTheProgram) {
    ASSERT_EQ(AnswerBody(Get("/home.txt")), "home");

    EXPECT_EQ(Admin("/_shutdown"),
              "<HTML><head><Title>DO3 Vudizu has stopped accepting connections.</title></head>"
              "<body><h1>DO3 Vudizu has stopped accepting connections.</h1></body></html>");
    // After the first shutdown, ordinary pages get 404, but /_version is still answered.
    for (const char* path : {"/", "/index.html", "/x"})
        EXPECT_EQ(StatusLine(Get(path)), "HTTP/1.1 404 Not Found") << path;
    EXPECT_EQ(StatusLine(Get("/_version")), "HTTP/1.1 200 OK");
    // One request alone never ends the program.
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(Server().CloseCalled());

    EXPECT_EQ(Admin("/_shutdown"),
              "<HTML><head><Title>DO3 Vudizu is Shutting down.</title></head>"
              "<body><h1>DO3 Vudizu is Shutting down.</h1></body></html>");
    // The second shutdown ends the program within 3 s.
    EXPECT_TRUE(Server().WaitFor([this](TZO3Dodaer&) { return Server().CloseCalled(); }, 3s));
}

TEST_F(LifecycleTest, RestartWaitsForOpenConnectionsThenReadsTheSettingsAgain) {
    // A kept-alive connection holds the restart back while the settings change.
    TRawClient holder(Port());
    // The connection stays open after the answer, which keeps the restart pending.
    holder.Send("GET /_restart HTTP/1.1\r\nConnection: Keep-Alive\r\n" + SupervisorLine() + "\r\n");
    EXPECT_EQ(AnswerBody(holder.ReadAnswer()),
              "<HTML><head><Title>DO3 Vudizu is restarting</title></head>"
              "<body><h1>DO3 Vudizu is restarting</h1></body></html>");
    EXPECT_EQ(Pending(), kRestartRequested);
    // While the restart is pending, ordinary pages get 404.
    EXPECT_EQ(StatusLine(Get("/")), "HTTP/1.1 404 Not Found");

    Ini.Set("config", "ServerName", "Renamed");
    // The settings file is rewritten. The old name stays in use as long as the holder is open.
    WriteFile(AppDir.Path() / "zo3dodaer.ini", Ini.Text());
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(Pending(), kRestartRequested);
    EXPECT_NE(AnswerBody(Get("/_version")).find("DO3 Vudizu v1.00"), std::string::npos);

    // Without keep-alive the server closes after answering. ReadAll drains the socket until then,
    // which releases the last open connection and lets the restart run.
    holder.Send("GET /_version HTTP/1.1\r\n\r\n");  // without keep-alive: the server closes
    holder.ReadAll();
    ASSERT_TRUE(Server().WaitFor(
        [](TZO3Dodaer& app) {
            // Both must hold: nothing pending and the server active again.
            return app.State().PendingAction == kNothingPending && app.State().ServerActive;
        },
        4s));
    // The new name shows that the settings were read again.
    EXPECT_NE(AnswerBody(Get("/_version")).find("<h1>Renamed v1.00</h1>"), std::string::npos);
    EXPECT_EQ(AnswerBody(Get("/home.txt")), "home");
    EXPECT_FALSE(Server().CloseCalled());
}

TEST_F(LifecycleTest, ShutdownReplacesAPendingRestartAndStopsCountingAtTheSecond) {
    // A kept-alive connection keeps the restart pending while the shutdowns arrive.
    TRawClient holder(Port());
    holder.Send("GET /_restart HTTP/1.1\r\nConnection: Keep-Alive\r\n" + SupervisorLine() + "\r\n");
    holder.ReadAnswer();
    ASSERT_EQ(Pending(), kRestartRequested);

    EXPECT_NE(Admin("/_shutdown").find("has stopped accepting connections."), std::string::npos);
    // The first shutdown replaces the pending restart. The second moves to kShutdownRequested, and
    // a third answers the same and leaves it there.
    EXPECT_EQ(Pending(), kStoppedAccepting);
    EXPECT_NE(Admin("/_shutdown").find("is Shutting down."), std::string::npos);
    EXPECT_NE(Admin("/_shutdown").find("is Shutting down."), std::string::npos);
    EXPECT_EQ(Pending(), kShutdownRequested);
    EXPECT_TRUE(Server().WaitFor([this](TZO3Dodaer&) { return Server().CloseCalled(); }, 3s));
}

// One kept-alive connection plus four single requests.
constexpr int kConnections = 5;

TEST_F(LifecycleTest, CountersReturnToZeroAfterConnectionsClose) {
    {
        TRawClient kept(Port());
        kept.Send("GET /_version HTTP/1.1\r\nConnection: Keep-Alive\r\n\r\n");
        kept.ReadAnswer();
        for (int i = 1; i < kConnections; ++i) Get("/_version");
    }
    // Waits for all 5 to be counted and none to remain open.
    EXPECT_TRUE(Server().WaitFor([](TZO3Dodaer& app) {
        const TAppState& s = app.State();
        return s.ConnCurrent == 0 && s.ConnTotal == kConnections;
    }));
    // The EXPECTs run inside the loop, where the state is read.
    Server().RunOnLoop([this] {
        const TAppState& s = Server().App().State();
        EXPECT_EQ(s.ConnCurrent, 0);
        EXPECT_EQ(s.ConnTotal, kConnections);
        EXPECT_GE(s.ConnMax, 1);
    });
}

}  // namespace
