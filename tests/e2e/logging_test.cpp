// What the dispatcher writes into the access and search logs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/text_file.h"
#include "raw_http.h"
#include "server_fixture.h"

namespace {

using namespace std::chrono_literals;

class LoggingTest : public TServerTest {
  protected:
    // Field `index` of each line of a log; no lines when it does not exist.
    std::vector<std::string> Fields(const char* log, int index) {
        // Each line is split on '|'; the tests below read field 3 as the requested path and field
        // 2 as the client's address.
        const auto file = AppDir.Path() / log;
        std::vector<std::string> fields;
        if (!std::filesystem::exists(file)) return fields;
        for (const auto& line : ReadTextLines(file.string())) {
            std::string rest = line;
            // Each step drops everything up to and including the next '|'. On a line with fewer
            // bars than `index`, find gives npos and npos + 1 wraps to 0, so the remaining text is
            // kept instead of throwing.
            for (int i = 0; i < index; ++i) rest = rest.substr(rest.find('|') + 1);
            fields.push_back(rest.substr(0, rest.find('|')));
        }
        return fields;
    }
};

TEST_F(LoggingTest, GetIsLoggedDecodedWithoutItsQuery) {
    Start();
    Get("/My%20Music/Song.txt?x=1");
    EXPECT_THAT(Fields("zo3dodaer.log", 3), testing::ElementsAre("/My Music/Song.txt"));
    EXPECT_THAT(Fields("zo3dodaer.log", 2), testing::ElementsAre("127.0.0.1"));
    // Removing the log lets the next check see only the line written for /_version.
    std::filesystem::remove(AppDir.Path() / "zo3dodaer.log");
    Get("/_version");
    EXPECT_THAT(Fields("zo3dodaer.log", 3), testing::ElementsAre("/_version"));
}

TEST_F(LoggingTest, RefusedRequestsAreNotLogged) {
    // With DefAllow at 0 the loopback client is refused, so there must be no log file or no line
    // in it.
    Ini.Set("IP", "DefAllow", "0");
    Start();
    Get("/");
    EXPECT_THAT(Fields("zo3dodaer.log", 3), testing::IsEmpty());
}

TEST_F(LoggingTest, EveryPieceOfAPostedBodyIsLoggedTwice) {
    Start();
    TRawClient client(Port());
    // The header announces 10 body bytes but only 6 come now; the pause lets the server read them
    // as a separate piece before the last 4 arrive, which gives the two log lines, with the
    // partial body and with the full one.
    client.Send("POST /search HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\nsong=b");
    std::this_thread::sleep_for(200ms);
    client.Send("lues");
    client.ReadAll();
    const std::vector<std::string> expected = {"/search song=b", "/search song=blues"};
    EXPECT_EQ(Fields("zo3dodaer.log", 3), expected);
    EXPECT_EQ(Fields("mp3Search.log", 3), expected);
}

}  // namespace
