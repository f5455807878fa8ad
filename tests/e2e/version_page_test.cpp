// The version page byte for byte, the version echo in the status line and the
// keep-alive rule.
#include <gtest/gtest.h>

#include "raw_http.h"
#include "server_fixture.h"

namespace {

// 95 bytes long. The first test checks this length so that the Content-Length in the expected
// answer stays in step.
const std::string kVersionBody =
    "<HTML><head><Title>DO3 Vudizu v1.00</title></head><body><h1>DO3 Vudizu "
    "v1.00</h1></body></html>";

class VersionPageTest : public TServerTest {
  protected:
    // Every test here needs the server started with the fixture's default settings.
    void SetUp() override { Start(); }
};

TEST_F(VersionPageTest, AnswersTheWholePageByteForByte) {
    ASSERT_EQ(kVersionBody.size(), 95u);
    // The answer must match exactly: a status line, Content-Type and Content-Length only, with no
    // Date or other header.
    EXPECT_EQ(
        Get("/_version"),
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 95\r\n\r\n" + kVersionBody);
}

struct TVersionCase {
    const char* RequestLine;
    const char* StatusLine;
};

TEST_F(VersionPageTest, StatusLineCarriesTheClientsVersion) {
    // A request line with no version is answered as HTTP/1.0, and a lower-case version is
    // upper-cased in the reply.
    const TVersionCase cases[] = {
        {"GET /_version\r\n", "HTTP/1.0 200 OK"},
        {"GET /_version HTTP/1.0\r\n", "HTTP/1.0 200 OK"},
        {"GET /_version HTTP/1.1\r\n", "HTTP/1.1 200 OK"},
        {"GET /_version http/1.1\r\n", "HTTP/1.1 200 OK"},
    };
    for (const auto& c : cases) {
        // No Host line is sent; the request line and the blank line alone make a complete request.
        const std::string answer = Exchange(Port(), std::string(c.RequestLine) + "\r\n");
        EXPECT_EQ(StatusLine(answer), c.StatusLine) << c.RequestLine;
        EXPECT_EQ(AnswerBody(answer), kVersionBody) << c.RequestLine;
    }
}

struct TKeepAliveCase {
    const char* Version;
    const char* ConnectionLine;  // empty: none
    bool KeepsOpen;
};

TEST_F(VersionPageTest, KeepsTheConnectionOnlyForKeepAlive) {
    // Only a Connection value equal to keep-alive, in any letter case, keeps the socket open, for
    // both versions. A missing header closes even HTTP/1.1, and a list with another token does not
    // count.
    const TKeepAliveCase cases[] = {
        {"HTTP/1.1", "Connection: Keep-Alive\r\n", true},
        {"HTTP/1.0", "Connection: keep-alive\r\n", true},
        {"HTTP/1.1", "Connection: KEEP-ALIVE\r\n", true},
        {"HTTP/1.1", "", false},
        {"HTTP/1.0", "", false},
        {"HTTP/1.1", "Connection: close\r\n", false},
        {"HTTP/1.1", "Connection: Keep-Alive, Upgrade\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Version) + " " + c.ConnectionLine);
        const std::string request = "GET /_version " + std::string(c.Version) +
                                    "\r\nHost: localhost\r\n" + c.ConnectionLine + "\r\n";
        TRawClient client(Port());
        client.Send(request);
        EXPECT_EQ(AnswerBody(client.ReadAnswer()), kVersionBody);
        if (c.KeepsOpen) {
            client.Send(request);
            EXPECT_EQ(AnswerBody(client.ReadAnswer()), kVersionBody);
            // After two answers on one socket, the server must not close it within 50 ms.
            EXPECT_TRUE(client.StillOpenAfter(std::chrono::milliseconds(50)));
        } else {
            EXPECT_TRUE(client.ClosedByServer());
        }
    }
}

}  // namespace
