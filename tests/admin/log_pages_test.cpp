/*
 * Checks the administration log pages by writing request and access logs into a temporary AppDir
 * and comparing the exact HTML each page function returns. The file-request tally is checked case
 * by case and against a reference built with AddTally and TallyDisplayOrder. The access summary,
 * the per-address listing and the query-driven access page share a fixed four-line access log. A
 * missing log gives an absence heading, while an existing empty log gives nothing or a bare
 * heading.
 */
#include "admin/log_pages.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "admin/logs/tally.h"
#include "admin/tally_order.h"
#include "admin_test_dir.h"
#include "library/text/text_helpers.h"

namespace {

// Ends every line, the last one included, with CR LF, the line end the log readers are given in
// all tests but one.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// A log line is four bar-separated fields: date, time, address and request text; only the last two
// vary in these tests.
std::string ReqLine(const std::string& address, const std::string& text) {
    return "12/31/2001|10:00:00 PM|" + address + "|" + text;
}

class RawStatsTest : public TAdminDirTest {};

// With no request log the result is a heading, unlike an existing empty log, which gives an empty
// string.
TEST_F(RawStatsTest, MissingLogNamesTheAbsence) {
    EXPECT_EQ(RawStats(State), "<h2>No Files requested</h2>");
}

struct TStatsCase {
    const char* Name;
    std::string DocDir;
    std::vector<std::string> Lines;
    std::string Expected;
};

// Each key prints as its count padded to five digits, two spaces, the key and <br>, highest count
// first. Ties fall in descending order of the case-folded key: C and b both count 3 and c folds
// above b, so C comes first; likewise /SRV/music/a.mp3 precedes /a.mp3 because s is above a. Only
// an exact-case match of DocDir is cut from the text.
TEST_F(RawStatsTest, CountsAndOrdersTheRequestedFiles) {
    const TStatsCase cases[] = {
        {"empty log", "", {}, ""},
        {"highest count first",
         "",
         {ReqLine("10.0.0.7", "/a.mp3"), ReqLine("10.0.0.7", "/a.mp3"),
          ReqLine("10.0.0.8", "/b.mp3"), ReqLine("10.0.0.7", "/a.mp3")},
         "00003  /a.mp3<br>00001  /b.mp3<br>"},
        {"equal counts in descending key order, case folded",
         "",
         {ReqLine("1", "b"), ReqLine("1", "C"), ReqLine("1", "b"), ReqLine("1", "C"),
          ReqLine("1", "b"), ReqLine("1", "C"), ReqLine("1", "a"), ReqLine("1", "a")},
         "00003  C<br>00003  b<br>00002  a<br>"},
        {"keys differing in case stay apart",
         "",
         {ReqLine("1", "/x.mp3"), ReqLine("1", "/X.mp3"), ReqLine("1", "/x.mp3")},
         "00002  /x.mp3<br>00001  /X.mp3<br>"},
        {"empty text counts the address", "", {ReqLine("10.0.0.9", "")}, "00001  10.0.0.9<br>"},
        {"blanks and control characters trimmed",
         "",
         {ReqLine("1", " \t/a.mp3  "), ReqLine("1", "/a.mp3")},
         "00002  /a.mp3<br>"},
        {"first root's folder removed, case exact",
         "/srv/music",
         {ReqLine("1", "/srv/music/a.mp3"), ReqLine("1", "/SRV/music/a.mp3")},
         "00001  /SRV/music/a.mp3<br>00001  /a.mp3<br>"},
        {"markup escaped",
         "",
         {ReqLine("1", "/<b>\"&.mp3")},
         "00001  /&lt;b&gt;&quot;&amp;.mp3<br>"},
        {"a bar in the text cuts the key", "", {ReqLine("1", "/a|b.mp3")}, "00001  /a<br>"},
    };
    // The log is rewritten for each case, and DocDir is set every time because the fixture's State
    // carries over between cases.
    for (const auto& c : cases) {
        State.Settings.DocDir = c.DocDir;
        Write("mp3reqst.log", Lines(c.Lines));
        EXPECT_EQ(RawStats(State), c.Expected) << c.Name;
    }
}

// The request log is found although its name differs in case from mp3reqst.log.
TEST_F(RawStatsTest, FindsTheLogWhateverTheCaseOfItsName) {
    Write("mp3Reqst.log", Lines({ReqLine("1", "/a.mp3")}));
    EXPECT_EQ(RawStats(State), "00001  /a.mp3<br>");
}

// The indexed tally must give exactly what counting through the front-searched
// list gives, wraparound of the five digits included.
TEST_F(RawStatsTest, MatchesTheFrontSearchedTally) {
    // The fixed seed gives the same 3000 keys on every run.
    std::mt19937 random(7);
    std::vector<std::string> lines;
    std::vector<std::string> plain;
    for (int i = 0; i < 3000; ++i) {
        const auto n = random() % 40;
        // Numbers divisible by 3 get an upper-case A, so keys of mixed case share the log: 6 gives
        // /f6A.mp3, 7 gives /f7a.mp3.
        std::string key = "/f" + std::to_string(n) + ((n % 3 == 0) ? "A" : "a") + ".mp3";
        if (n == 5) key = "/F5a.mp3";  // folds equal to /f5a.mp3 but is another key
        lines.push_back(ReqLine("1", key));
        AddTally(plain, key, "");
    }
    Write("mp3reqst.log", Lines(lines));
    std::string expected;
    // The reference is laid out as RawStats lays out its lines, from fields 0 and 1 of each
    // bar-separated entry.
    for (const auto& entry : TallyDisplayOrder(plain))
        expected += GetField(entry, '|', 0) + "  " + GetField(entry, '|', 1) + "<br>";
    EXPECT_EQ(RawStats(State), expected);
}

class RawAccessTest : public TAdminDirTest {
  protected:
    void SetUp() override {
        TAdminDirTest::SetUp();
        Write("zo3dodaer.log", Lines({
                                   "12/30/2001|9:00:00 AM|10.0.0.7|/",
                                   "12/30/2001|9:00:05 AM|10.0.0.8|/Rock/",
                                   "12/31/2001|10:15:30 PM|10.0.0.7|/My Music/a b.mp3",
                                   "12/31/2001|10:16:00 PM|10.0.0.70|/<script>",
                               }));
    }
};

TEST_F(RawAccessTest, MissingLogNamesTheAbsence) {
    std::filesystem::remove(State.AppDir + "zo3dodaer.log");
    EXPECT_EQ(RawAccess(State), "<h2>No Files requested</h2>");
    EXPECT_EQ(RawAccessByIp(State, ""), "<h2>No Files requested</h2>");
}

TEST_F(RawAccessTest, CountsAddressesWithTheirLatestLine) {
    EXPECT_EQ(RawAccess(State),
              "00002  <a href=\"_access?ip=10.0.0.7\">10.0.0.7</a> last on "
              "12/31/2001@10:15:30 PM<br>"
              "00001  <a href=\"_access?ip=10.0.0.8\">10.0.0.8</a> last on "
              "12/30/2001@9:00:05 AM<br>"
              "00001  <a href=\"_access?ip=10.0.0.70\">10.0.0.70</a> last on "
              "12/31/2001@10:16:00 PM<br>");
}

TEST_F(RawAccessTest, EscapesAddressAndTime) {
    // Markup sits in the time and address fields, and the address is escaped both in the link's ip
    // value and in its text.
    Write("zo3dodaer.log", Lines({"1/1/2002|<t>|\"x\"&|/"}));
    EXPECT_EQ(RawAccess(State),
              "00001  <a href=\"_access?ip=&quot;x&quot;&amp;\">&quot;x&quot;&amp;</a> last on "
              "1/1/2002@&lt;t&gt;<br>");
}

TEST_F(RawAccessTest, ListsTheLinesOfOneAddressExactly) {
    const struct {
        const char* Address;
        std::string Expected;
    } cases[] = {
        {"10.0.0.7", "12/30/2001 9:00:00 AM /<br>12/31/2001 10:15:30 PM /My Music/a b.mp3<br>"},
        {"10.0.0.70", "12/31/2001 10:16:00 PM /&lt;script&gt;<br>"},
        {"10.0.0.7&y", ""},
        {"",
         "12/30/2001 9:00:00 AM /<br>12/30/2001 9:00:05 AM /Rock/<br>"
         "12/31/2001 10:15:30 PM /My Music/a b.mp3<br>12/31/2001 10:16:00 PM /&lt;script&gt;<br>"},
    };
    for (const auto& c : cases) EXPECT_EQ(RawAccessByIp(State, c.Address), c.Expected) << c.Address;
}

TEST_F(RawAccessTest, DecodesTheTextOnceMore) {
    // The text is percent-decoded again when listed, so %20 shows as a space.
    Write("zo3dodaer.log", Lines({"d|t|1.2.3.4|/a%20b"}));
    EXPECT_EQ(RawAccessByIp(State, "1.2.3.4"), "d t /a b<br>");
}

TEST_F(RawAccessTest, PageFollowsTheQuery) {
    State.Settings.ServerName = "Box";
    const std::string head = "<HTML><head><Title>Box Stats</title></head><body><h1>Box</h1>";
    const std::string tail = "</body></html>";
    const std::string seven =
        "12/30/2001 9:00:00 AM /<br>12/31/2001 10:15:30 PM /My Music/a b.mp3<br>";
    const struct {
        const char* Query;
        std::string Expected;
    } cases[] = {
        {"", head + "<h2>Access</h2>" + RawAccess(State) +
                 "<a href=\"_access?ip=\">Show all accesses</a>" + tail},
        {"ip=10.0.0.7", head + "<h2>Accesses for 10.0.0.7</h2>" + seven +
                            "<a href=\"_access\">Back to access page</a>" + tail},
        {"IP=10.0.0.7", head + "<h2>Accesses for 10.0.0.7</h2>" + seven +
                            "<a href=\"_access\">Back to access page</a>" + tail},
        {"ip=10.0.0.7=x", head + "<h2>Accesses for 10.0.0.7</h2>" + seven +
                              "<a href=\"_access\">Back to access page</a>" + tail},
        {"ip=<i>", head + "<h2>Accesses for &lt;i&gt;</h2>" +
                       "<a href=\"_access\">Back to access page</a>" + tail},
        {"x=1", head + tail},
        {"ipx=10.0.0.7", head + tail},
    };
    for (const auto& c : cases) EXPECT_EQ(AccessPageText(State, c.Query), c.Expected) << c.Query;
}

class LogPageTest : public TAdminDirTest {};

// Each of the three absent logs adds its own heading after the counters.
TEST_F(LogPageTest, WithoutLogsShowsCountersAndTheThreeAbsences) {
    State.Settings.ServerName = "Box";
    State.ConnCurrent = 1;
    State.ConnMax = 2;
    State.ConnTotal = 30;
    State.DownCurrent = 0;
    State.DownMax = 4;
    State.DownTotal = 50;
    EXPECT_EQ(LogPageText(State),
              "<HTML><head><Title>Box log</title></head><body><h1>Box</h1>"
              "1 Active Connections<br>2 Maximum Concurrent Connections<br>30 Total "
              "Connections</p>"
              "0 Active Downloads<br>4 Maximum Concurrent Downloads<br>50 Total Downloads</p>"
              "<h2>No Files requested</h2><h2>No searches found</h2><h2>No Server Accesses</h2>"
              "</body></html>");
}

TEST_F(LogPageTest, ShowsEveryLineWholeAndEscaped) {
    // This page shows each log line whole and escaped rather than tallied; the upper-case
    // MP3SEARCH.LOG is still found, and a final line without CR LF is shown too.
    Write("mp3reqst.log", Lines({"d|t|1.1.1.1|/a.mp3", "d|t|1.1.1.1|/b.mp3"}));
    Write("MP3SEARCH.LOG", Lines({"d|t|1.1.1.1|/search song=a&b"}));
    Write("zo3dodaer.log", "d|t|1.1.1.1|/<img src=x>\r\nlast line without end");
    const std::string page = LogPageText(State);
    EXPECT_NE(page.find("</p><h2>Files requested</h2>d|t|1.1.1.1|/a.mp3<br>d|t|1.1.1.1|/b.mp3<br>"
                        "<h2>Searches</h2>d|t|1.1.1.1|/search song=a&amp;b<br>"
                        "<h2>Server Accesses</h2>d|t|1.1.1.1|/&lt;img src=x&gt;<br>"
                        "last line without end<br></body></html>"),
              std::string::npos)
        << page;
}

TEST_F(LogPageTest, EmptyLogGivesHeadingAlone) {
    // An empty file still gets its heading, and the stats page then holds only the Stats heading.
    Write("mp3reqst.log", "");
    EXPECT_NE(LogPageText(State).find("<h2>Files requested</h2><h2>No searches found</h2>"),
              std::string::npos);
    State.Settings.ServerName = "Box";
    EXPECT_EQ(StatsPageText(State),
              "<HTML><head><Title>Box Stats</title></head><body><h1>Box</h1><h2>Stats</h2>"
              "</body></html>");
}

}  // namespace
