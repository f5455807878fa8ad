/*
 * Tests the search page: reading the posted search text, mapping folders to URL paths, finding
 * cached songs and folders by text, and writing the HTML results page. A fixture builds settings
 * with one document folder and two extra roots. Find runs FindSongs over a fixed cache whose lines
 * are name|size|folder, sometimes followed by title, artist, album, year, comment and genre. Tests
 * change single settings before calling, so each result depends on the fixture values plus that
 * change. The expected lists also fix the order in which matches come back.
 */
#include "search/search_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/settings.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Each test gets a fresh fixture, so settings changed in one test never reach another.
class SearchPageTest : public ::testing::Test {
  protected:
    SearchPageTest() {
        Settings.ServerName = "Box";
        Settings.DocDir = "/music";
        // As the folder-path cases show, folders under RootList[0] and RootList[1] are reached
        // through the /!!!QVR0 and /!!!QVR1 prefixes.
        Settings.RootList = {"/more", "/music2"};
    }
    // The current Settings are passed on every call, so a setting changed earlier in a test is
    // seen by the next search.
    std::vector<std::string> Find(const std::string& q) {
        return FindSongs(Settings, TSongList(Cache), q);
    }

    TSettings Settings;
    // The lines cover a type that is not listed (cover.jpg), a folder marked D, and a file outside
    // every root (/elsewhere). They also cover tag lines where the text sits only in the year or
    // comment field, and a name with bytes above 127.
    std::vector<std::string> Cache = {
        "Beatles.mp3|1.0 KB|/music/Rock",
        "cover.jpg|1.0 KB|/music/Rock",
        "BEAT.MP3|1.0 KB|/more",
        "Quiet.mp3|1.0 KB|/music|Calm|The Beatmakers|Nights|1999|beat comment|K",
        "Other.mp3|1.0 KB|/music|Calm|Someone|Nights|beat|none|K",
        "Beat Collection|D|/music",
        "Beat old.mp3|1.0 KB|/elsewhere",
        "\xC9t\xC9.mp3|1.0 KB|/music",
    };
};

TEST_F(SearchPageTest, ReadsTheSearchTextUpperCasedAndTheTarget) {
    // '+' becomes a blank and each %XX becomes its byte before upper-casing. Upper-casing changes
    // only a to z, so the decoded E9 byte stays as it is.
    const TSearchRequest request = ReadSearchRequest("song=Beat+it%21+%E9&target=%2Fr.htm");
    EXPECT_EQ(request.Q, "BEAT IT! \xE9");
    EXPECT_EQ(request.Target, "/r.htm");
}

TEST_F(SearchPageTest, FolderPathsBelowTheRoots) {
    struct TCase {
        const char* Folder;
        std::optional<std::string> Url;
    };
    // A folder equal to DocDir maps to an empty path, one below it to the rest of its path, and
    // one below a root to that root's prefix. /musical shares DocDir's letters but not a whole
    // folder name, so it maps to nothing.
    const TCase cases[] = {
        {"/music", ""},
        {"/music/Rock/Live", "/Rock/Live"},
        {"/more", "/!!!QVR0"},
        {"/more/Jazz", "/!!!QVR0/Jazz"},
        {"/music2/Pop", "/!!!QVR1/Pop"},
        {"/musical", std::nullopt},
        {"/elsewhere/x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ResultFolderPath(Settings, c.Folder), c.Url) << c.Folder;

    // A DocDir with a trailing slash still matches, and the doubled slash in the folder leaves a
    // single one in the result.
    Settings.DocDir = "/music/";
    EXPECT_EQ(ResultFolderPath(Settings, "/music//Rock"), "/Rock");
    // With DocDir empty, /music/Rock lies under no configured folder and gets no path.
    Settings.DocDir.clear();
    EXPECT_EQ(ResultFolderPath(Settings, "/music/Rock"), std::nullopt);
}

TEST_F(SearchPageTest, FindsByNameInAnyCaseSortedAndOnlyListedTypes) {
    // A blank sorts before the dot, so the folder comes first.
    EXPECT_THAT(Find("BEAT"), ElementsAre("Beat Collection|D|/music", "BEAT.MP3|1.0 KB|/more",
                                          "Beatles.mp3|1.0 KB|/music/Rock"));
    // cover.jpg holds the text but its type is not listed, so nothing is found.
    EXPECT_THAT(Find("COVER"), IsEmpty());
    // An empty search text finds nothing rather than every line.
    EXPECT_THAT(Find(""), IsEmpty());
    // Bytes above 127 must match exactly; only the t is folded, so the lower-case E9 form on the
    // next line finds nothing.
    EXPECT_THAT(Find("\xC9T\xC9"), ElementsAre("\xC9t\xC9.mp3|1.0 KB|/music"));
    EXPECT_THAT(Find("\xE9T\xE9"), IsEmpty());
}

TEST_F(SearchPageTest, TagsAreSearchedOnlyWhenReadAndNeverYearOrComment) {
    // With ID3v1 off the tag fields are not searched, so the artist The Beatmakers is not found.
    EXPECT_THAT(Find("MAKERS"), IsEmpty());
    Settings.ID3v1 = true;
    EXPECT_THAT(Find("MAKERS"), ElementsAre(Cache[3]));
    // Results come in name order, Other.mp3 before Quiet.mp3, whichever tag field matched.
    EXPECT_THAT(Find("CALM"), ElementsAre(Cache[4], Cache[3]));
    EXPECT_THAT(Find("NIGHTS"), ElementsAre(Cache[4], Cache[3]));
    // Quiet.mp3 holds these texts only in its comment and year fields, and Other.mp3 holds beat in
    // its year field, yet neither is found.
    EXPECT_THAT(Find("COMMENT"), IsEmpty());
    EXPECT_THAT(Find("1999"), IsEmpty());
}

TEST_F(SearchPageTest, MusicTypesInLowerCaseFindNoMusic) {
    // FileTypes is rebuilt so that both lists hold the lower-case types. The .mp3 and .MP3 files
    // then stop matching, while the folder line is still found.
    Settings.MusicTypes = "mp3;ogg";
    Settings.FileTypes = Settings.MusicTypes + ";" + Settings.OtherTypes;
    EXPECT_THAT(Find("BEAT"), ElementsAre("Beat Collection|D|/music"));
}

TEST_F(SearchPageTest, PageHeadingEscapesTheSearchText) {
    // The search text is escaped in both the title and the heading. The form text passed last is
    // placed after the heading unescaped, and an empty result list adds nothing.
    EXPECT_EQ(ResultsPage(Settings, "A<B>&\"", {}, "<form>"),
              "<HTML><head><Title>Box Search for A&lt;B&gt;&amp;&quot;</title></head><body>"
              "<h1>Box Search for: A&lt;B&gt;&amp;&quot;</h1><form></body></html>");
}

TEST_F(SearchPageTest, ResultLinesAcrossRootsAndSettings) {
    struct TCase {
        std::string Line;
        bool Listen, Download, Tags;
        std::string Html;
    };
    // Listen links use the name with its extension changed to .m3u. Names are percent-encoded in
    // links (blank as %20, & as %26, angle brackets in lower-case hex) and HTML-escaped in text,
    // and " in folder" is left out for DocDir itself. With tags on, a song shows its formatted tag
    // title and size. Folders show their name in brackets with a trailing-slash link, and a line
    // outside every root gives no output.
    const TCase cases[] = {
        {"My Song.mp3|1.0 KB|/music/Rock", true, true, false,
         "<a href=\"/Rock/My%20Song.m3u\">Listen</a> <a href=\"/Rock/My%20Song.mp3\">Download</a> "
         "My Song.mp3 in /Rock<br>"},
        {"Top.mp3|1.0 KB|/music", true, true, false,
         "<a href=\"/Top.m3u\">Listen</a> <a href=\"/Top.mp3\">Download</a> Top.mp3<br>"},
        {"Take Five.ogg|2.0 KB|/more/Jazz", true, true, false,
         "<a href=\"/!!!QVR0/Jazz/Take%20Five.m3u\">Listen</a> "
         "<a href=\"/!!!QVR0/Jazz/Take%20Five.ogg\">Download</a> Take Five.ogg in "
         "/!!!QVR0/Jazz<br>"},
        {"list.m3u|1.0 KB|/music", true, false, false,
         "<a href=\"/list.m3u\">Listen</a> list.m3u<br>"},
        {"a.mp3|1.0 KB|/music", false, true, false, "<a href=\"/a.mp3\">Download</a> a.mp3<br>"},
        {"R&B <live>.mp3|1.0 KB|/music/A&B", false, true, false,
         "<a href=\"/A%26B/R%26B%20%3clive%3e.mp3\">Download</a> R&amp;B &lt;live&gt;.mp3 in "
         "/A&amp;B<br>"},
        {"t.mp3|1.0 KB|/music|Ti<tle|Art|Alb|2000|c|K", false, false, true,
         "Ti&lt;tle - Art - Alb (1.0 KB)<br>"},
        {"u.mp3|1.0 KB|/music", false, false, true, "u.mp3 -  -  (1.0 KB)<br>"},
        {"Abbey Road|D|/music/Rock", true, true, true,
         "<a href=\"/Rock/Abbey%20Road/\">(Abbey Road)</a> in /Rock<br>"},
        {"Jazz|D|/more", true, true, false,
         "<a href=\"/!!!QVR0/Jazz/\">(Jazz)</a> in /!!!QVR0<br>"},
        {"Pop|D|/music", true, true, false, "<a href=\"/Pop/\">(Pop)</a><br>"},
        {"gone.mp3|1.0 KB|/elsewhere", true, true, false, ""},
    };
    const std::string head =
        "<HTML><head><Title>Box Search for Q</title></head><body><h1>Box Search for: Q</h1>";
    for (const auto& c : cases) {
        // All three settings are set on each pass, so no case inherits the previous case's values.
        Settings.Listen = c.Listen;
        Settings.Download = c.Download;
        Settings.ID3v1 = c.Tags;
        EXPECT_EQ(ResultsPage(Settings, "Q", {c.Line}, ""), head + c.Html + "</body></html>")
            << c.Line;
    }
}

}  // namespace
