// Page templates over HTTP: folder pages and search results made from the
// owner's HTML files in the first root's top folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "raw_http.h"
#include "server_fixture.h"
#include "tools/demo_library/mp3_frames.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// The server puts this footer just before a closing body tag in either case. The tests check that
// it sits right before the template's </BODY> or </body>.
constexpr const char* kFooter =
    "<hr>Powered by <a href=\"https://quaverly.example/\" target=\"_blank\">Quaverly "
    "v1.00</a>";

class TemplateTest : public TServerTest {
  protected:
    // Builds two roots. The first holds Rock with a tagged MP3 and a page of its own; the second,
    // "more", holds Jazz with a one-byte file. RoutePath lists them separated by ';'.
    void SetUp() override {
        std::filesystem::create_directories(Root() / "Rock");
        // A short run of frames followed by an ID3v1 tag whose title is Tune and artist is Band,
        // which the listing shows only when tag reading is on.
        WriteFile(Root() / "Rock" / "song.mp3",
                  MakeMp3Frames(0.1) + MakeId3v1Tag("Tune", "Band", "Album", "2001", "", 12));
        WriteFile(Root() / "Rock" / "page.htm", "<p>a page of its own</p>");
        std::filesystem::create_directories(Extra() / "Jazz");
        WriteFile(Extra() / "Jazz" / "take.mp3", "x");
        // Replaces the single-root RoutePath set in the fixture constructor. This must happen
        // before Start() writes the settings.
        Ini.Set("config", "RoutePath", Root().string() + ";" + Extra().string());
    }
    std::filesystem::path Extra() const { return AppDir.Path() / "more"; }
    void Template(const std::string& name, const std::string& text) {
        // Templates go in the first root's top folder. One placed there serves every folder, while
        // a file of the same kind in a subfolder is sent as a plain file.
        WriteFile(Root() / name, text);
    }
    std::string Page(const std::string& path) {
        const std::string answer = Get(path);
        EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK") << path;
        return AnswerBody(answer);
    }
    std::string PostSearch(const std::string& body) {
        return AnswerBody(Exchange(Port(),
                                   "POST /search HTTP/1.1\r\nHost: localhost\r\n"
                                   "Content-Length: " +
                                       std::to_string(body.size()) + "\r\n\r\n" + body));
    }
};

TEST_F(TemplateTest, TopFolderTemplateServesEveryFolder) {
    Template("index.htm", "<html><body>\r\n<h1><MP3PATH></h1>\r\n<MP3FILES>\r\n</BODY></html>\r\n");
    Start();
    const std::string page = Page("/Rock/");
    EXPECT_THAT(page, HasSubstr("<html><body><h1>/Rock/</h1>"));
    EXPECT_THAT(page, HasSubstr("href=\"/Rock/song.mp3\">Download</a> song.mp3"));
    // Folder links lead to the same template in the other folder.
    EXPECT_THAT(page, HasSubstr("(Up a level)"));
    EXPECT_THAT(page, HasSubstr(std::string(kFooter) + "</BODY></html>"));
    // The line ends of the template do not reach the page.
    EXPECT_THAT(page, Not(HasSubstr("\r\n")));
}

TEST_F(TemplateTest, TemplateInASubfolderOnlyIsServedAsAFile) {
    Start();
    const std::string answer = Get("/Rock/page.htm");
    EXPECT_EQ(AnswerHeader(answer, "Content-Type"), "text/html");
    // With no top-level template, page.htm in Rock comes back unchanged with a text/html type.
    EXPECT_EQ(AnswerBody(answer), "<p>a page of its own</p>");
}

TEST_F(TemplateTest, MarkerPathShowsTheExtraRootsFolder) {
    Template("index.htm", "<MP3PATH>|<MP3FILES>");
    Start();
    // The second root is reached through the !!!QVR0 prefix, and MP3PATH shows the folder path
    // with that prefix and a trailing slash.
    const std::string page = Page("/!!!QVR0/Jazz/index.htm");
    EXPECT_THAT(page, HasSubstr("/!!!QVR0/Jazz/|"));
    EXPECT_THAT(page, HasSubstr("take.mp3"));
}

TEST_F(TemplateTest, TagsInAnyCaseAndTwoListingsOnOneLine) {
    Template("t.htm", "<mp3version> <Zo3DodaerName> <MP3FILES><MP3FILES>");
    Start();
    const std::string page = Page("/Rock/t.htm");
    EXPECT_THAT(page, testing::StartsWith("v1.00 DO3 Vudizu "));
    const std::string entry = "song.mp3 (";
    const auto first = page.find(entry);
    ASSERT_NE(first, std::string::npos);
    // Searching again from first + 1 proves the entry appears twice, once for each MP3FILES on the
    // line.
    EXPECT_NE(page.find(entry, first + 1), std::string::npos);
    EXPECT_THAT(page, Not(HasSubstr("Powered by")));  // no </BODY>: no footer
}

TEST_F(TemplateTest, QuotedPatternGivesTitlesOnlyWhenTagsAreRead) {
    Template("t.htm", "<td><MP3FILES \"%2 by %1\"></td>");
    Ini.Set("DefHTML", "ID3v1", "1");
    Start();
    // In the quoted pattern, %2 took the title Tune and %1 took the artist Band.
    EXPECT_THAT(Page("/Rock/t.htm"), HasSubstr("Download</a> Tune by Band<br></td>"));
}

TEST_F(TemplateTest, QuotedPatternWithTagsOffListsNamesAndSizes) {
    Template("t.htm", "<td><MP3FILES \"%2 by %1\"></td>");
    Start();
    // With ID3v1 off, the pattern is not used and each entry is the name followed by its size, as
    // in the plain listing.
    EXPECT_THAT(Page("/Rock/t.htm"), HasSubstr("Download</a> song.mp3 ("));
}

TEST_F(TemplateTest, UnquotedPatternKeepsTheTagsOwnText) {
    Template("t.htm", "<MP3FILES %2>");
    Ini.Set("DefHTML", "ID3v1", "1");
    Start();
    // Without quotes, the page keeps the tag's own text "<MP3FILES " in front of the title that %2
    // gave.
    EXPECT_THAT(Page("/Rock/t.htm"), HasSubstr("Download</a> <MP3FILES Tune<br>"));
}

TEST_F(TemplateTest, LfOnlyTemplateIsOneLine) {
    Template("t.htm", "<MP3FILES \"A %2\">\n<MP3FILES \"B %2\">\n</body>");
    Ini.Set("DefHTML", "ID3v1", "1");
    Start();
    const std::string page = Page("/Rock/t.htm");
    // With bare \n line ends, the whole template is one line. Only the first MP3FILES is replaced,
    // the second stays as written, and the \n characters remain.
    EXPECT_THAT(page, HasSubstr("A Tune<br>\n<MP3FILES \"B %2\">\n"));
    EXPECT_THAT(page, HasSubstr(std::string(kFooter) + "</body>"));
}

TEST_F(TemplateTest, SearchFormTagCarriesItsTarget) {
    Template("t.htm", "<MP3SEARCH target=/results.htm>|<MP3SEARCH>");
    Start();
    const std::string page = Page("/Rock/t.htm");
    EXPECT_THAT(page, HasSubstr("name=\"target\" value=\"/results.htm\"><input"));
    // Only the first form tag of a line is replaced.
    EXPECT_THAT(page, HasSubstr("|<MP3SEARCH>"));
}

TEST_F(TemplateTest, SearchResultsThroughTheirTemplate) {
    Template("results.htm", "<p><MP3PATH>;<MP3SEARCHSTR>;<MP3FILES></p></body>");
    Start();
    // The song list is filled by a cache rebuild that the supervisor starts. WaitFor blocks until
    // the rebuild ends with a non-empty list, so the search has data.
    Get("/_rebuild", SupervisorLine());
    ASSERT_TRUE(Server().WaitFor([](TZO3Dodaer& app) {
        return !app.State().CacheRebuilding && !app.State().SongList.empty();
    }));
    // so%3Cng decodes to so<ng. The search text is upper-cased and HTML-escaped to SO&lt;NG, which
    // then appears where MP3PATH and MP3SEARCHSTR stand.
    const std::string page = PostSearch("song=so%3Cng&target=%2Fresults.htm&B1=submit");
    EXPECT_THAT(page, testing::StartsWith("<p>Search results SO&lt;NG;SO&lt;NG;"));
    const std::string found = PostSearch("song=song&target=%2Fresults.htm");
    EXPECT_THAT(found, HasSubstr("<p>Search results SONG;SONG;"));
    EXPECT_THAT(found, HasSubstr("song.mp3"));
    EXPECT_THAT(found, HasSubstr(std::string(kFooter) + "</body>"));
}

}  // namespace
