// Posted bodies, handler errors and the bounds on what one client may send.
#include <gtest/gtest.h>

#include "raw_http.h"
#include "server/responses.h"
#include "server_fixture.h"

namespace {

using namespace std::chrono_literals;

class RequestsTest : public TServerTest {
  protected:
    // Each test starts the server first; RecordSearches and the timeout subclass then change it on
    // the loop thread.
    void SetUp() override { Start(); }

    // Makes the search record each body it gets and answer with it.
    void RecordSearches() {
        Server().RunOnLoop([this] {
            // The search route is swapped on the loop thread; the handler copies the first
            // PostReceived bytes of PostBuffer and answers "found".
            Server().App().Routes().DoSearch = [this](TMyHttpConnection& connection) {
                Bodies_.emplace_back(connection.PostBuffer.data(),
                                     static_cast<std::size_t>(connection.PostReceived));
                THttpGetFlag flag = THttpGetFlag::AcceptData;
                SendPage(connection, flag, "text/html", {}, "found");
            };
        });
    }
    std::vector<std::string> Bodies() {
        // The copy is made on the loop thread too, after any handler that has already run there.
        return Server().RunOnLoop([this] { return Bodies_; });
    }

  private:
    std::vector<std::string> Bodies_;  // touched on the loop thread only
};

TEST_F(RequestsTest, BodyInTwoPartsRunsTheSearchOnceWithAllOfIt) {
    RecordSearches();
    TRawClient client(Port());
    // 10 bytes are announced and sent as 5, 1 and 4; the handler must run once, with all ten.
    client.Send(
        "POST /search HTTP/1.1\r\nConnection: Keep-Alive\r\nContent-Length: 10\r\n\r\nq=abc");
    client.Send("d");
    std::this_thread::sleep_for(100ms);
    client.Send("efgh");
    EXPECT_EQ(AnswerBody(client.ReadAnswer()), "found");
    EXPECT_EQ(Bodies(), std::vector<std::string>{"q=abcdefgh"});
    // After the body the connection reads requests line by line again.
    client.Send("GET /_version HTTP/1.1\r\n\r\n");
    EXPECT_EQ(StatusLine(client.ReadAnswer()), "HTTP/1.1 200 OK");
}

TEST_F(RequestsTest, PostWithoutBodyIsDispatchedAtOnce) {
    RecordSearches();
    // A POST with no Content-Length line and one with 0 are each handled at once with an empty
    // body.
    for (const char* lengthLine : {"", "Content-Length: 0\r\n"}) {
        const std::string answer =
            Exchange(Port(), std::string("POST /search HTTP/1.1\r\n") + lengthLine + "\r\n");
        EXPECT_EQ(AnswerBody(answer), "found") << lengthLine;
    }
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"", ""}));
}

TEST_F(RequestsTest, BodyOverOneMebibyteIsRefused) {
    RecordSearches();
    TRawClient client(Port());
    // 1048577 is one byte over 1 MiB; the refusal comes from the announcement alone, with no body
    // sent.
    client.Send(
        "POST /search HTTP/1.1\r\nConnection: Keep-Alive\r\nContent-Length: 1048577\r\n\r\n");
    const std::string answer = client.ReadAll();
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 413 Request Entity Too Large");
    EXPECT_TRUE(Bodies().empty());
    // The largest allowed announcement is still taken.
    EXPECT_EQ(
        StatusLine(Exchange(Port(), "POST /search HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n" +
                                        std::string(1048576, 'x'))),
        "HTTP/1.1 200 OK");
}

TEST_F(RequestsTest, HandlerErrorClosesOnlyItsOwnConnection) {
    Server().RunOnLoop([this] {
        // The song handler now throws; the kept-alive `other` connection opened before it must
        // keep working afterwards.
        Server().App().Routes().GenerateMP3 = [](const std::string&, THttpGetFlag&,
                                                 TMyHttpConnection&) {
            throw std::runtime_error("cannot read the song");
        };
    });
    TRawClient other(Port());
    other.Send("GET /_version HTTP/1.1\r\nConnection: Keep-Alive\r\n\r\n");
    ASSERT_EQ(StatusLine(other.ReadAnswer()), "HTTP/1.1 200 OK");

    // The failing connection gets no bytes at all, even with Keep-Alive.
    EXPECT_EQ(Get("/x.mp3", "Connection: Keep-Alive\r\n"), "");

    other.Send("GET /_version HTTP/1.1\r\nConnection: Keep-Alive\r\n\r\n");
    EXPECT_EQ(StatusLine(other.ReadAnswer()), "HTTP/1.1 200 OK");
    EXPECT_EQ(StatusLine(Get("/_version")), "HTTP/1.1 200 OK");
}

TEST_F(RequestsTest, OversizedRequestHeadsGetBadRequest) {
    const std::string longLine = "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n";
    std::string manyLines = "GET /_version HTTP/1.1\r\n";
    // 101 header lines after the request line, one more than the 100 accepted below.
    for (int i = 0; i < 101; ++i) manyLines += "X-Line-" + std::to_string(i) + ": v\r\n";
    manyLines += "\r\n";
    const std::string longHeader =
        "GET /_version HTTP/1.1\r\nX-Big: " + std::string(9000, 'b') + "\r\n\r\n";
    for (const std::string& request : {longLine, manyLines, longHeader}) {
        const std::string answer = Exchange(Port(), request);
        // substr(9) skips "HTTP/1.1 ", so only the code and the reason are compared.
        EXPECT_EQ(StatusLine(answer).substr(9), "400 Bad Request") << request.substr(0, 40);
        EXPECT_EQ(AnswerHeader(answer, "Connection"), "close");
    }
    // Exactly 100 header lines are still a request.
    std::string hundred = "GET /_version HTTP/1.1\r\n";
    for (int i = 0; i < 100; ++i) hundred += "X-Line-" + std::to_string(i) + ": v\r\n";
    EXPECT_EQ(StatusLine(Exchange(Port(), hundred + "\r\n")), "HTTP/1.1 200 OK");
}

class TimeoutTest : public RequestsTest {
  protected:
    void SetUp() override {
        // The limits are lowered after Start, on the loop thread; 250 ms is well under the
        // client's 3 s receive timeout, so ClosedByServer sees the server's close rather than its
        // own timeout.
        RequestsTest::SetUp();
        Server().RunOnLoop([this] {
            THttpLimits& limits = Server().App().Server().Limits;
            limits.HeaderTimeout = 250ms;
            limits.IdleTimeout = 250ms;
        });
    }
};

TEST_F(TimeoutTest, IncompleteHeaderIsClosed) {
    TRawClient client(Port());
    // No blank line ends the header, so the request never completes.
    client.Send("GET /_version HTTP/1.1\r\nHost: localhost\r\n");
    EXPECT_TRUE(client.ClosedByServer());
}

TEST_F(TimeoutTest, SilentConnectionIsClosed) {
    TRawClient client(Port());
    EXPECT_TRUE(client.ClosedByServer());
}

TEST_F(TimeoutTest, IdleKeptAliveConnectionIsClosed) {
    TRawClient client(Port());
    client.Send("GET /_version HTTP/1.1\r\nConnection: Keep-Alive\r\n\r\n");
    ASSERT_EQ(StatusLine(client.ReadAnswer()), "HTTP/1.1 200 OK");
    // After a full answer on a kept-alive connection, silence closes it.
    EXPECT_TRUE(client.ClosedByServer());
}

TEST_F(TimeoutTest, StalledBodyIsClosed) {
    RecordSearches();
    TRawClient client(Port());
    // 3 of the 10 announced bytes are sent; the handler must never run.
    client.Send("POST /search HTTP/1.1\r\nContent-Length: 10\r\n\r\nq=a");
    EXPECT_TRUE(client.ClosedByServer());
    EXPECT_TRUE(Bodies().empty());
}

}  // namespace
