// Song delivery over HTTP: the header block with its "icy-name:" title, the
// whole file, the download counters and the request log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "raw_http.h"
#include "server/app_state.h"
#include "server_fixture.h"
#include "tools/demo_library/mp3_frames.h"

namespace {

using namespace std::chrono_literals;

// The first test expects this exact number as Content-Length. Every delivery test compares the
// body length with it.
constexpr std::size_t kSongSize = 1234567;

class DeliveryTest : public TServerTest {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(Root() / "Rock");
        WriteFile(Root() / "Rock" / "b.mp3", std::string(kSongSize, 'x'));
        // 2020-02-02 12:05:09 GMT
        const timespec times[2] = {{1580645109, 0}, {1580645109, 0}};
        // Both entries set access and modification time to the same second. The first test expects
        // that second back in Last-Modified.
        utimensat(AT_FDCWD, (Root() / "Rock" / "b.mp3").c_str(), times, 0);
        WriteFile(Root() / "Rock" / "Tagged.MP3",
                  MakeMp3Frames(0.2) + MakeId3v1Tag("Blue <b>", "Band", "Album", "2001", "", 12));
        std::filesystem::create_directories(Extra() / "Jazz");
        WriteFile(Extra() / "Jazz" / "x.ogg", "ogg bytes");
        // The roots are separated by ';'. The second one is the extra root, reached through the
        // marker path in ExtraRootIsAddressedByItsMarker.
        Ini.Set("config", "RoutePath", Root().string() + ";" + Extra().string());
    }
    std::filesystem::path Extra() const { return AppDir.Path() / "more"; }

    struct TCounters {
        std::int32_t Current, Total;
    };
    TCounters Downloads() {
        // The counters are read inside RunOnLoop and returned by value, like every other state
        // read in these tests.
        return Server().RunOnLoop([this] {
            const TAppState& s = Server().App().State();
            return TCounters{s.DownCurrent, s.DownTotal};
        });
    }
    bool DownloadsSettle(std::int32_t total) {
        // Waits for the state rather than checking it once, because the counters may still change
        // after the client has the answer. For example, after the second keep-alive delivery it
        // waits for current 0 and total 2.
        return Server().WaitFor([total](TZO3Dodaer& app) {
            return app.State().DownCurrent == 0 && app.State().DownTotal == total;
        });
    }
    std::string RequestLog() {
        const auto file = AppDir.Path() / "mp3Reqst.log";
        // A missing log file reads as "", so "no log line" and "no log file" compare the same.
        return std::filesystem::exists(file) ? ReadFile(file) : std::string();
    }
};

TEST_F(DeliveryTest, SendsTheHeaderBlockAndTheWholeFile) {
    Start();
    // An HTTP/1.0 request is answered with an HTTP/1.0 status line.
    const std::string answer = Exchange(Port(), "GET /Rock/b.mp3 HTTP/1.0\r\n\r\n");
    const std::string header =
        "HTTP/1.0 200 OK\r\n"
        "Content-Type: application/binary\r\n"
        "Content-Length: 1234567\r\n"
        "Last-Modified: Sun, 02 Feb 2020 12:05:09 GMT\r\n"
        "icy-name:b.mp3\r\n\r\n";
    // ASSERT rather than EXPECT, because with a wrong header the size check that follows would
    // measure the wrong thing.
    ASSERT_EQ(answer.substr(0, header.size()), header);
    EXPECT_EQ(answer.size() - header.size(), kSongSize);
    EXPECT_TRUE(DownloadsSettle(1));

    const std::string log = RequestLog();
    // Only the end of the log line is checked: client address, then path, then CRLF. Whatever
    // comes before the address is not fixed here.
    EXPECT_NE(log.find("|127.0.0.1|/Rock/b.mp3\r\n"), std::string::npos) << log;
}

TEST_F(DeliveryTest, TitleFromTheTagWhenTitlesAreOn) {
    Ini.Set("DefHTML", "ID3v1", "1");
    Start();
    // The extension in capitals and a request in other letter case still find it.
    const std::string answer = Get("/rock/tagged.mp3");
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    const std::string size = AnswerHeader(answer, "Content-Length");
    // The tag text keeps "<b>" as it is in the header. Only the part up to "(" is checked, so the
    // rest of the title is left open.
    EXPECT_NE(answer.find("\r\nicy-name:Blue <b> - Band - Album ("), std::string::npos)
        << answer.substr(0, 300);
    // Content-Length must match the bytes actually sent.
    EXPECT_EQ(AnswerBody(answer).size(), std::stoul(size));
}

TEST_F(DeliveryTest, ExtraRootIsAddressedByItsMarker) {
    Start();
    const std::string answer = Get("/!!!QVR0/Jazz/x.ogg");
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_EQ(AnswerBody(answer), "ogg bytes");
    EXPECT_EQ(AnswerHeader(answer, "icy-name"), "");  // no blank after the colon
    EXPECT_NE(answer.find("\r\nicy-name:x.ogg\r\n"), std::string::npos);
}

TEST_F(DeliveryTest, MissingFileClosesWithoutAnswerAndCountsBack) {
    Start();
    // No answer at all, yet the delivery was counted and then brought back, which leaves total 1
    // and current 0.
    EXPECT_EQ(Get("/Rock/missing.mp3"), "");
    EXPECT_TRUE(DownloadsSettle(1));
    EXPECT_EQ(RequestLog(), "");
}

TEST_F(DeliveryTest, BadRootMarkerOrParentPathSendsNothing) {
    Start();
    EXPECT_EQ(Get("/!!!QVR7/x.mp3"), "");
    // Total stays 0 after the bad marker. The parent path is then counted, and total becomes 1.
    EXPECT_EQ(Downloads().Total, 0);  // ended before any counting
    EXPECT_EQ(Get("/Rock/../Rock/b.mp3"), "");
    EXPECT_TRUE(DownloadsSettle(1));
}

TEST_F(DeliveryTest, KeptAliveConnectionCountsEachDeliveryOnceWhileItRuns) {
    Start();
    TRawClient client(Port());
    for (int i = 1; i <= 2; ++i) {
        // Both requests travel over the same socket.
        client.Send("GET /Rock/b.mp3 HTTP/1.1\r\nConnection: Keep-Alive\r\n\r\n");
        const std::string answer = client.ReadAnswer();
        EXPECT_EQ(AnswerBody(answer).size(), kSongSize);
        // The connection stays open, but the delivery is over.
        EXPECT_TRUE(DownloadsSettle(i));
    }
    // The peak count is checked inside the loop, so the EXPECT runs there.
    Server().RunOnLoop([this] { EXPECT_GE(Server().App().State().DownMax, 1); });
}

}  // namespace
