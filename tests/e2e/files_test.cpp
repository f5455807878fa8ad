// What the component answers by itself: the not-found answer, HEAD and the
// fall-through file answer from the first root.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "raw_http.h"
#include "server_fixture.h"

namespace {

// 784111777 seconds after the epoch is Sun, 06 Nov 1994 08:49:37 GMT.
constexpr time_t kFileTime = 784111777;
// The same second as kFileTime, written as the Last-Modified header shows it.
constexpr const char* kFileDate = "Sun, 06 Nov 1994 08:49:37 GMT";

// Content-Length counts the body even when withBody is false, as a HEAD answer does. The path is
// put in as given, so callers pass the escaped form they expect.
std::string NotFound(const std::string& version, const std::string& path, bool withBody = true) {
    const std::string body =
        "<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD><BODY><H1>404 Not Found</H1>The "
        "requested URL " +
        path + " was not found on this server.<P></BODY></HTML>\r\n";
    // For example, the body for "/x" is counted in full, and that number follows "Content-Length:
    // ".
    return version + " 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + (withBody ? body : "");
}

// ASSERT inside a void helper returns only from the helper. The test goes on and fails later on
// the missing date.
void PutFile(const std::filesystem::path& file, const std::string& bytes) {
    WriteFile(file, bytes);
    const timespec times[2] = {{kFileTime, 0}, {kFileTime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

class FilesTest : public TServerTest {
  protected:
    void SetUp() override {
        // Only top-folder pages are templates; this one is served as a file.
        PutFile(Root() / "Sub" / "page.htm", "<p>hi</p>");
        PutFile(Root() / "README.txt", "read me\r\n");
        PutFile(Root() / "pic.jpg", "JFIF");
        PutFile(Root() / "data.bin", std::string("\0\1\2", 3));
        PutFile(Root() / "Sub" / "inner.txt", "inner");
        // Lies in the app folder, outside the root, and is the target of the escape tests.
        PutFile(AppDir.Path() / "secret.txt", "outside the root");
    }
};

TEST_F(FilesTest, NotFoundAnswerByteForByteThenClose) {
    Start();
    struct TCase {
        std::string Request, Expected;
    };
    // The cases cover a request with no version (answered as HTTP/1.0), POST and PUT (404 even for
    // a file that exists), HEAD (length without body) and angle brackets in the path (escaped in
    // the body). The keep-alive case expects a 404 all the same.
    const TCase cases[] = {
        {"GET /missing.txt HTTP/1.1\r\nConnection: Keep-Alive\r\n\r\n",
         NotFound("HTTP/1.1", "/missing.txt")},
        {"GET /missing.txt\r\n\r\n", NotFound("HTTP/1.0", "/missing.txt")},
        {"POST /elsewhere HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc",
         NotFound("HTTP/1.1", "/elsewhere")},
        {"PUT /README.txt HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
         NotFound("HTTP/1.1", "/README.txt")},
        {"HEAD /missing.txt HTTP/1.1\r\n\r\n", NotFound("HTTP/1.1", "/missing.txt", false)},
        {"GET /a<b>.txt HTTP/1.1\r\n\r\n", NotFound("HTTP/1.1", "/a&lt;b&gt;.txt")},
    };
    for (const auto& c : cases) EXPECT_EQ(Exchange(Port(), c.Request), c.Expected) << c.Request;
}

TEST_F(FilesTest, HeadOfAFileSendsTheHeaderOnly) {
    Start();
    // 9 is "read me" (7 bytes) plus CRLF.
    EXPECT_EQ(Exchange(Port(), "HEAD /README.txt HTTP/1.1\r\n\r\n"),
              std::string("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n") +
                  "Last-Modified: " + kFileDate + "\r\n\r\n");
}

TEST_F(FilesTest, ServesFilesOfTheFirstRootWithTypeAndDate) {
    Start();
    struct TCase {
        const char* Path;
        const char* ContentType;
        std::string Body;
    };
    // Letter case in the path does not matter. An unknown extension such as .bin is sent as
    // application/binary.
    const TCase cases[] = {
        {"/sub/page.htm", "text/html", "<p>hi</p>"},
        {"/README.txt", "text/plain", "read me\r\n"},
        {"/readme.TXT", "text/plain", "read me\r\n"},
        {"/pic.jpg", "image/jpeg", "JFIF"},
        {"/data.bin", "application/binary", std::string("\0\1\2", 3)},
        {"/sub/INNER.txt", "text/plain", "inner"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Get(c.Path), std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + c.ContentType +
                                   "\r\nContent-Length: " + std::to_string(c.Body.size()) +
                                   "\r\nLast-Modified: " + kFileDate + "\r\n\r\n" + c.Body)
            << c.Path;
    }
}

TEST_F(FilesTest, RefusesPathsThatLeaveTheRoot) {
    Start();
    // "/Sub/../README.txt" stays inside the root yet is refused too, so any ".." in the path gets
    // the 404.
    for (const char* path : {"/../secret.txt", "/Sub/../../secret.txt", "/Sub/../README.txt"})
        EXPECT_EQ(Get(path), NotFound("HTTP/1.1", path)) << path;
}

TEST_F(FilesTest, WithoutARootServesNoFile) {
    // No roots at all.
    Ini.Set("config", "RoutePath", "");
    Start();
    // An empty root glued to an absolute path would reach any file on the machine.
    const std::string absolute = (AppDir.Path() / "secret.txt").string();
    // The first request is a full filesystem path. The second is a file that exists under the root
    // this test no longer sets.
    for (const std::string& path : {absolute, std::string("/README.txt")})
        EXPECT_EQ(Get(path), NotFound("HTTP/1.1", path)) << path;
}

}  // namespace
