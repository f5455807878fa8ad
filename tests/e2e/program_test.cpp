// The real program: started, asked to end over HTTP or by a signal, and its
// first start without a supervisor password.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <thread>

#include "child_process.h"
#include "raw_http.h"
#include "server_fixture.h"

namespace {

using namespace std::chrono_literals;

class ProgramTest : public ::testing::Test {
  protected:
    // The port is picked before the program exists and written into its ini, so the test knows
    // where to reach it.
    ProgramTest() : Port_(PickFreePort()) {
        // The binary is copied into the temp folder, so it runs beside the ini file written there.
        std::filesystem::copy_file(QUAVERLY_BINARY, Program());
        Ini.Set("config", "Port", std::to_string(Port_));
    }

    std::filesystem::path Program() const { return AppDir.Path() / "quaverly"; }
    std::filesystem::path Output() const { return AppDir.Path() / "output.txt"; }
    std::filesystem::path IniFile() const { return AppDir.Path() / "zo3dodaer.ini"; }

    // Starts the program and waits until it answers.
    void Launch() {
        // The ini is written at each launch, so settings a test puts into Ini before Launch take
        // effect.
        WriteFile(IniFile(), Ini.Text());
        Child_ = std::make_unique<TChildProcess>(Program(), Output());
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            // A refused connect throws from TRawClient's constructor; that, like a non-200 answer,
            // just waits for the next try, every 50 ms for up to 10 s.
            try {
                if (StatusLine(Version()) == "HTTP/1.1 200 OK") return;
            } catch (const std::system_error&) {
                // Not listening yet.
            }
            std::this_thread::sleep_for(50ms);
        }
        // FAIL only leaves this function, which is why the tests wrap Launch in
        // ASSERT_NO_FATAL_FAILURE to stop there.
        FAIL() << "the program did not answer; its output:\n" << ReadFile(Output());
    }

    std::string Version() { return Exchange(Port_, "GET /_version HTTP/1.1\r\n\r\n"); }
    std::string Shutdown(const std::string& user, const std::string& password) {
        return AnswerBody(
            Exchange(Port_, "GET /_shutdown HTTP/1.1\r\n" + BasicLine(user, password) + "\r\n"));
    }

    TTempDir AppDir;
    std::uint16_t Port_;
    TIniText Ini;
    std::unique_ptr<TChildProcess> Child_;
};

TEST_F(ProgramTest, TwoShutdownRequestsEndTheProcess) {
    Ini.Set("admin", "user", kSupervisor).Set("admin", "pass", kSupervisorPassword);
    ASSERT_NO_FATAL_FAILURE(Launch());
    // The first request makes the program stop accepting; only the second ends it, and the process
    // must then exit with code 0 within 5 s.
    EXPECT_NE(Shutdown(kSupervisor, kSupervisorPassword).find("has stopped accepting"),
              std::string::npos);
    EXPECT_NE(Shutdown(kSupervisor, kSupervisorPassword).find("is Shutting down."),
              std::string::npos);
    EXPECT_EQ(Child_->WaitExit(5s), 0) << ReadFile(Output());
}

TEST_F(ProgramTest, InterruptEndsTheProcess) {
    Ini.Set("admin", "user", kSupervisor).Set("admin", "pass", kSupervisorPassword);
    ASSERT_NO_FATAL_FAILURE(Launch());
    Child_->Signal(SIGINT);
    EXPECT_EQ(Child_->WaitExit(5s), 0) << ReadFile(Output());
}

TEST_F(ProgramTest, FirstStartCreatesTheSupervisorPasswordAndShowsItOnce) {
    // No supervisor user or password is set here, so this is the program's first start.
    ASSERT_NO_FATAL_FAILURE(Launch());
    const std::string output = ReadFile(Output());
    std::smatch match;
    ASSERT_TRUE(std::regex_search(output, match, std::regex("password \"([^\"]+)\""))) << output;
    const std::string password = match[1];
    // The search starts just past the first match, so any second showing of the password is found.
    EXPECT_EQ(output.find(password, static_cast<std::size_t>(match.position(1)) + password.size()),
              std::string::npos)
        << "shown more than once";

    const std::string ini = ReadFile(IniFile());
    EXPECT_NE(ini.find("user=admin\r\n"), std::string::npos) << ini;
    // The ini must hold user admin and an argon2id hash, and the next check makes sure it lacks
    // the password itself.
    EXPECT_NE(ini.find("pass=$argon2id$"), std::string::npos) << ini;
    EXPECT_EQ(ini.find(password), std::string::npos) << "the plain password was stored";

    // The printed password must also work for the two-step shutdown.
    EXPECT_NE(Shutdown("admin", password).find("has stopped accepting"), std::string::npos);
    EXPECT_NE(Shutdown("admin", password).find("is Shutting down."), std::string::npos);
    EXPECT_EQ(Child_->WaitExit(5s), 0) << ReadFile(Output());
}

}  // namespace
