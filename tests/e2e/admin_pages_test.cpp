// The administration pages over HTTP: the logs, the statistics and the access
// history (with logs written by the test and by the server itself), the
// address list form and its posts with the files they leave on disk, the
// refusal of a cross-site post, and the supervisor logins in front of them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "raw_http.h"
#include "server_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Every line, the last included, ends in CR LF, as the server writes its logs.
std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

class AdminPagesTest : public TServerTest {
  protected:
    // GET with the supervisor's credentials, which every admin page requires.
    std::string Admin(const std::string& path) { return Get(path, SupervisorLine()); }

    // Content-Length is computed from the body. extraLines go in after the credentials, and
    // supervisor=false leaves the credentials out to test the refusal.
    std::string PostUserList(const std::string& body, const std::string& extraLines = {},
                             bool supervisor = true) {
        return Exchange(Port(), "POST /userlist HTTP/1.1\r\nHost: localhost\r\n" +
                                    (supervisor ? SupervisorLine() : std::string()) + extraLines +
                                    "Content-Type: application/x-www-form-urlencoded\r\n"
                                    "Content-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body);
    }

    void WriteLog(const std::string& name, const std::vector<std::string>& lines) {
        WriteFile(AppDir.Path() / name, CrLfLines(lines));
    }
    std::string IpListBytes() const { return ReadFile(AppDir.Path() / "IPList.txt"); }
    std::string IniBytes() const { return ReadFile(AppDir.Path() / "zo3dodaer.ini"); }
};

// ---- /_log ----

TEST_F(AdminPagesTest, LogWithoutLogsShowsCountersAndAbsences) {
    // Nothing is written to the logs before Start, so the page reports every log as absent.
    Start();
    const std::string answer = Admin("/_log");
    const std::string body = AnswerBody(answer);
    // The header holds only the status line, Content-Type and a Content-Length equal to the body
    // size.
    EXPECT_EQ(answer.substr(0, answer.find("\r\n\r\n") + 4),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n");
    // The page's own request reaches the access log before the page is built.
    EXPECT_THAT(body, StartsWith("<HTML><head><Title>DO3 Vudizu log</title></head><body>"
                                 "<h1>DO3 Vudizu</h1>1 Active Connections<br>1 Maximum Concurrent "
                                 "Connections<br>1 Total Connections</p>0 Active Downloads<br>0 "
                                 "Maximum Concurrent Downloads<br>0 Total Downloads</p>"
                                 "<h2>No Files requested</h2><h2>No searches found</h2>"
                                 "<h2>Server Accesses</h2>"));
    // The page ends with its own request, proving that the access log line is written first.
    EXPECT_THAT(body, EndsWith("|127.0.0.1|/_log<br></body></html>"));
}

TEST_F(AdminPagesTest, LogShowsEveryLineEscapedAndMarkupAsText) {
    WriteLog("mp3Reqst.log", {"12/31/2001|10:00:00 PM|10.0.0.7|/a.mp3",
                              "12/31/2001|10:01:00 PM|10.0.0.7|/Rock & Roll/b.mp3"});
    WriteLog("mp3search.log", {"12/31/2001|10:02:00 PM|10.0.0.8|/search song=\"x\""});
    Start();
    // A request for a missing page is refused but still goes into the access log with its markup
    // intact.
    EXPECT_EQ(StatusLine(Get("/<script>alert(1)</script>")), "HTTP/1.1 404 Not Found");
    const std::string body = AnswerBody(Admin("/_log"));
    // "&" and the double quote are escaped in the lines taken from the logs.
    EXPECT_THAT(body, HasSubstr("</p><h2>Files requested</h2>"
                                "12/31/2001|10:00:00 PM|10.0.0.7|/a.mp3<br>"
                                "12/31/2001|10:01:00 PM|10.0.0.7|/Rock &amp; Roll/b.mp3<br>"
                                "<h2>Searches</h2>"
                                "12/31/2001|10:02:00 PM|10.0.0.8|/search song=&quot;x&quot;<br>"
                                "<h2>Server Accesses</h2>"));
    EXPECT_THAT(body, HasSubstr("|127.0.0.1|/&lt;script&gt;alert(1)&lt;/script&gt;<br>"));
    EXPECT_THAT(body, Not(HasSubstr("<script>")));
}

// ---- /_stats ----

TEST_F(AdminPagesTest, StatsCountHighestFirstAndEqualCountsByKeyDescending) {
    WriteFile(Root() / "b.mp3", "frames");
    // The log holds two lines each for /a.mp3 and /C.mp3, one for /b.mp3 and one whose path
    // contains markup.
    WriteLog("mp3reqst.log", {
                                 "12/31/2001|10:00:00 PM|10.0.0.7|/b.mp3",
                                 "12/31/2001|10:00:00 PM|10.0.0.7|/a.mp3",
                                 "12/31/2001|10:00:00 PM|10.0.0.7|/C.mp3",
                                 "12/31/2001|10:00:00 PM|10.0.0.7|/a.mp3",
                                 "12/31/2001|10:00:00 PM|10.0.0.7|/C.mp3",
                                 "12/31/2001|10:00:00 PM|10.0.0.7|/<i>.mp3",
                             });
    Start();
    // A real delivery joins the log: /b.mp3 now has two, like /a.mp3 and /C.mp3.
    EXPECT_EQ(StatusLine(Get("/b.mp3")), "HTTP/1.1 200 OK");
    // Polls until the log holds two /b.mp3 lines, shown by the first and last finds differing,
    // since the delivery line may land after the answer arrives.
    ASSERT_TRUE(Server().WaitFor([&](TZO3Dodaer&) {
        const std::string log = ReadFile(AppDir.Path() / "mp3reqst.log");
        return log.find("|/b.mp3\r\n") != log.rfind("|/b.mp3\r\n");
    }));
    // Counts are padded to five digits. The three ties at 2 come out C, b, a, which is descending
    // order when letter case is ignored.
    EXPECT_EQ(AnswerBody(Admin("/_stats")),
              "<HTML><head><Title>DO3 Vudizu Stats</title></head><body><h1>DO3 Vudizu</h1>"
              "<h2>Stats</h2>00002  /C.mp3<br>00002  /b.mp3<br>00002  /a.mp3<br>"
              "00001  /&lt;i&gt;.mp3<br></body></html>");
}

TEST_F(AdminPagesTest, StatsOfAnEmptyOrMissingLog) {
    Start();
    // A missing log gives the "No Files requested" heading, while an empty one gives no lines and
    // no heading.
    EXPECT_THAT(AnswerBody(Admin("/_stats")),
                HasSubstr("<h2>Stats</h2><h2>No Files requested</h2></body></html>"));
    WriteFile(AppDir.Path() / "mp3reqst.log", "");
    EXPECT_THAT(AnswerBody(Admin("/_stats")), HasSubstr("<h2>Stats</h2></body></html>"));
}

// ---- /_access ----

class AccessPageTest : public AdminPagesTest {
  protected:
    void SetUp() override {
        // Written before Start so the server finds three older accesses, two from 10.0.0.7.
        WriteLog("zo3dodaer.log", {
                                      "12/30/2001|9:00:00 AM|10.0.0.7|/",
                                      "12/30/2001|9:00:05 AM|10.0.0.8|/Rock/",
                                      "12/31/2001|10:15:30 PM|10.0.0.7|/My Music/<b>.mp3",
                                  });
        Start();
    }
    static constexpr const char* kHead =
        "<HTML><head><Title>DO3 Vudizu Stats</title></head><body><h1>DO3 Vudizu</h1>";
    static constexpr const char* kSevensLines =
        "12/30/2001 9:00:00 AM /<br>12/31/2001 10:15:30 PM /My Music/&lt;b&gt;.mp3<br>";
};

TEST_F(AccessPageTest, WithoutParameterCountsAddresses) {
    const std::string body = AnswerBody(Admin("/_access"));
    EXPECT_THAT(body, StartsWith(std::string(kHead) +
                                 "<h2>Access</h2>00002  <a href=\"_access?ip=10.0.0.7\">10.0.0.7"
                                 "</a> last on 12/31/2001@10:15:30 PM<br>00001  <a "
                                 "href=\"_access?ip=127.0.0.1\">127.0.0.1</a> last on "));
    EXPECT_THAT(body, EndsWith("<br>00001  <a href=\"_access?ip=10.0.0.8\">10.0.0.8</a> last on "
                               "12/30/2001@9:00:05 AM<br><a href=\"_access?ip=\">Show all "
                               "accesses</a></body></html>"));
}

TEST_F(AccessPageTest, WithIpParameterListsThatAddress) {
    const std::string tail = "<a href=\"_access\">Back to access page</a></body></html>";
    const struct {
        const char* Path;
        std::string Expected;
    } cases[] = {
        {"/_access?ip=10.0.0.7",
         std::string(kHead) + "<h2>Accesses for 10.0.0.7</h2>" + kSevensLines + tail},
        {"/_access?IP=10.0.0.7",
         std::string(kHead) + "<h2>Accesses for 10.0.0.7</h2>" + kSevensLines + tail},
        {"/_access?ip=10.0.0.7&y=2",
         std::string(kHead) + "<h2>Accesses for 10.0.0.7&amp;y</h2>" + tail},
        {"/_access?ip=%3Cb%3E", std::string(kHead) + "<h2>Accesses for %3Cb%3E</h2>" + tail},
        {"/_access?x=1", std::string(kHead) + "</body></html>"},
    };
    for (const auto& c : cases) EXPECT_EQ(AnswerBody(Admin(c.Path)), c.Expected) << c.Path;
}

TEST_F(AccessPageTest, EmptyIpListsEveryLineOldestFirst) {
    // An empty ip matches every line. This request's own line comes last, so only the end of the
    // body is checked.
    const std::string body = AnswerBody(Admin("/_access?ip="));
    EXPECT_THAT(body, StartsWith(std::string(kHead) +
                                 "<h2>Accesses for </h2>12/30/2001 9:00:00 AM /<br>12/30/2001 "
                                 "9:00:05 AM /Rock/<br>12/31/2001 10:15:30 PM "
                                 "/My Music/&lt;b&gt;.mp3<br>"));
    EXPECT_THAT(body, EndsWith(" /_access<br><a href=\"_access\">Back to access page</a>"
                               "</body></html>"));
}

// ---- /_users and /userlist ----

constexpr const char* kAllowChecked =
    "<input type=\"radio\" name=\"allowdef\" Value=\"AllowDef\" checked=True>Allow acces by all "
    "except<input type=\"radio\" name=\"allowdef\" Value=\"DenyDef\">Deny acces by all except</p>";
constexpr const char* kDenyChecked =
    "<input type=\"radio\" name=\"allowdef\" Value=\"AllowDef\">Allow acces by all except<input "
    "type=\"radio\" name=\"allowdef\" Value=\"DenyDef\" checked=True>Deny acces by all except</p>";

// The expected /_users page. Entries must already be escaped, since they appear both as the
// checkbox value and as its label.
std::string UsersPage(const std::string& radios, const std::vector<std::string>& entries) {
    std::string page =
        "<HTML><head><Title>DO3 Vudizu User list</title></head><body><h1>DO3 Vudizu User "
        "List</h1><form method=\"POST\" action=\"http://localhost\\userlist\" name=\"User list\">" +
        radios;
    for (const auto& e : entries)
        page += "<input type=\"checkbox\" name=\"delete\" value=\"" + e + "\">" + e + "<br>";
    return page +
           "Add an Ip Address <input type=\"text\" Name=\"add\" size=40><br><p><input "
           "type=\"submit\" value=\"submit\" name=\"B1\"><input type=\"reset\" value=\"Clear "
           "Form\" name=\"B2\"></p></body></html>";
}

TEST_F(AdminPagesTest, UsersFormForBothMeanings) {
    for (const bool allow : {true, false}) {
        // Each pass writes the settings and the list before Start, then resets the server so the
        // next pass starts on the new files.
        Ini.Set("IP", "DefAllow", allow ? "1" : "0");
        // 127.0.0.1 stays admitted under both meanings.
        WriteFile(AppDir.Path() / "iplist.txt",
                  allow ? "10.0.0.\r\n<b>\"x\"\r\n" : "127.0.0.1\r\n");
        Start();
        const std::string answer = Admin("/_users");
        EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
        EXPECT_EQ(AnswerBody(answer),
                  allow ? UsersPage(kAllowChecked, {"10.0.0.", "&lt;b&gt;&quot;x&quot;"})
                        : UsersPage(kDenyChecked, {"127.0.0.1"}));
        Server_.reset();
    }
}

TEST_F(AdminPagesTest, PostsChangeTheListAndSaveItAtOnce) {
    Start();
    const struct {
        const char* Body;
        bool DefAllow;
        std::string ListFile;
        std::vector<std::string> Shown;
    } steps[] = {
        {"allowdef=AllowDef&add=10.0.0.%35&B1=submit", true, "10.0.0.5\r\n", {"10.0.0.5"}},
        {"allowdef=AllowDef&add=10.0.0.6&B1=submit",
         true,
         "10.0.0.5\r\n10.0.0.6\r\n",
         {"10.0.0.5", "10.0.0.6"}},
        {"allowdef=AllowDef&add=10.0.0.5&B1=submit",
         true,
         "10.0.0.5\r\n10.0.0.6\r\n10.0.0.5\r\n",
         {"10.0.0.5", "10.0.0.6", "10.0.0.5"}},
        // Two ticked boxes: only the first one counts.
        {"allowdef=AllowDef&delete=10.0.0.6&delete=10.0.0.5&B1=submit",
         true,
         "10.0.0.5\r\n10.0.0.5\r\n",
         {"10.0.0.5", "10.0.0.5"}},
        {"allowdef=AllowDef&delete=10.0.0.5&B1=submit", true, "", {}},
        {"allowdef=AllowDef&add=9.9.9.9&delete=9.9.9.9&B1=submit", true, "", {}},
        {"allowdef=AllowDef&add=%3Cb%3E&B1=submit", true, "<b>\r\n", {"&lt;b&gt;"}},
        {"allowdef=AllowDef&delete=%3Cb%3E&B1=submit", true, "", {}},
        // Last: an empty list of the only admitted addresses refuses this client too.
        {"allowdef=DenyDef", false, "", {}},
    };
    // Each post answers with the new form and rewrites both files before the answer, so they are
    // checked right after it.
    for (const auto& step : steps) {
        const std::string answer = PostUserList(step.Body);
        EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK") << step.Body;
        EXPECT_EQ(AnswerBody(answer),
                  UsersPage(step.DefAllow ? kAllowChecked : kDenyChecked, step.Shown))
            << step.Body;
        EXPECT_THAT(IniBytes(),
                    HasSubstr(step.DefAllow ? "\r\nDefAllow=1\r\n" : "\r\nDefAllow=0\r\n"))
            << step.Body;
        EXPECT_EQ(IpListBytes(), step.ListFile) << step.Body;
    }
    // The supervisor account survives the rewrite of the settings.
    EXPECT_THAT(IniBytes(), HasSubstr("[admin]\r\nuser=admin\r\npass=$argon2id$"));
}

TEST_F(AdminPagesTest, PostedListIsInForceForTheNextRequest) {
    Start();
    EXPECT_EQ(StatusLine(PostUserList("allowdef=DenyDef&add=127.0.0.1")), "HTTP/1.1 200 OK");
    EXPECT_EQ(StatusLine(Get("/_version")), "HTTP/1.1 200 OK");
    // The same entry now refuses this client.
    EXPECT_EQ(StatusLine(PostUserList("allowdef=AllowDef")), "HTTP/1.1 200 OK");
    // The entry now means refuse, and the very next request gets 404.
    EXPECT_EQ(StatusLine(Get("/_version")), "HTTP/1.1 404 Not Found");
}

TEST_F(AdminPagesTest, CrossSitePostIsRefusedAndChangesNothing) {
    Start();
    const std::string iniBefore = IniBytes();
    const std::string answer =
        PostUserList("allowdef=DenyDef&add=1.2.3.4", "Origin: http://evil.example\r\n");
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(IniBytes(), iniBefore);
    EXPECT_FALSE(fs::exists(AppDir.Path() / "IPList.txt"));

    // A post from the server's own form carries its own host as the origin.
    EXPECT_EQ(
        StatusLine(PostUserList("allowdef=AllowDef&add=1.2.3.4", "Origin: http://localhost\r\n")),
        "HTTP/1.1 200 OK");
    EXPECT_EQ(IpListBytes(), "1.2.3.4\r\n");
}

// ---- logins ----

TEST_F(AdminPagesTest, PagesAskForTheSupervisorLogin) {
    // An access account is set up so the test can show that its login does not open admin pages.
    Ini.Set("Admin", "AccessUser", "guest").Set("Admin", "AccessPW", "guestpw");
    Start();
    const std::string guest = BasicLine("guest", "guestpw");
    const std::string wrong = BasicLine(kSupervisor, "wrong");
    const struct {
        const char* Path;
        const char* Realm;
    } cases[] = {
        {"/_log", "Serverlogs"},    {"/_stats", "Serverlogs"},
        {"/_access", "Serverlogs"}, {"/_access?ip=127.0.0.1", "Serverlogs"},
        {"/_users", "UserSets"},
    };
    for (const auto& c : cases) {
        // No login, the access account and a wrong supervisor password are all refused alike.
        for (const std::string& credentials : {std::string(), guest, wrong}) {
            const std::string answer = Get(c.Path, credentials);
            EXPECT_EQ(StatusLine(answer), "HTTP/1.1 401 Authorization Required") << c.Path;
            EXPECT_EQ(AnswerHeader(answer, "WWW-Authenticate"),
                      "Basic realm=\"" + std::string(c.Realm) + "\"")
                << c.Path;
        }
    }
    for (const std::string& credentials : {std::string(), guest, wrong}) {
        const std::string answer = PostUserList("allowdef=DenyDef&add=1.2.3.4", credentials, false);
        EXPECT_EQ(StatusLine(answer), "HTTP/1.1 401 Authorization Required");
        EXPECT_EQ(AnswerHeader(answer, "WWW-Authenticate"), "Basic realm=\"UserSets\"");
    }
    // A refused post writes no list file and no DefAllow setting.
    EXPECT_FALSE(fs::exists(AppDir.Path() / "IPList.txt"));
    EXPECT_THAT(IniBytes(), Not(HasSubstr("DefAllow")));
}

}  // namespace
