// The search over HTTP: the cache built by the first search, the results page
// and its links across roots, tags, the type filter, the rebuilding page, the
// plain GET and the cache file that outlives the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/text_file.h"
#include "raw_http.h"
#include "server_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The links of My Song: spaces encoded as %20, the .m3u playlist to listen and the file itself to
// download.
constexpr const char* kMySongLinks =
    "<a href=\"/Rock/My%20Song.m3u\">Listen</a> <a href=\"/Rock/My%20Song.mp3\">Download</a> ";
// The result line for the extra root's song, whose links and folder carry the marker prefix.
constexpr const char* kTakeFiveLine =
    "<a href=\"/!!!QVR0/Jazz/Take%20Five.m3u\">Listen</a> "
    "<a href=\"/!!!QVR0/Jazz/Take%20Five.ogg\">Download</a> Take Five.ogg in /!!!QVR0/Jazz<br>";

// 200 bytes of noise and an ID3v1 trailer: 328 bytes, shown as 0.3 KB.
std::string TaggedSong(const std::string& title, const std::string& artist,
                       const std::string& album, const std::string& comment) {
    // Each field is padded with NUL bytes or cut to its width; with "TAG", the year and the last
    // byte, the trailer is 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes.
    auto field = [](std::string text, std::size_t width) {
        text.resize(width, '\0');
        return text;
    };
    return std::string(200, 'x') + "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) +
           "1999" + field(comment, 30) + "K";
}

class SearchTest : public TServerTest {
  protected:
    void SetUp() override {
        // The tree mixes a tagged song, a picture, a folder with a space, hidden entries and a
        // second root holding an .ogg.
        WriteFile(Root() / "Rock" / "My Song.mp3",
                  TaggedSong("Anthem", "Beatmaker Band", "Loud", "hidden gem"));
        WriteFile(Root() / "Rock" / "cover.jpg", "JFIF");
        WriteFile(Root() / "Abbey Road" / "Come Together.mp3", std::string(300, 'x'));
        WriteFile(Root() / ".private" / "secret.mp3", "x");
        WriteFile(Root() / ".secret2.mp3", "x");
        WriteFile(More() / "Jazz" / "Take Five.ogg", "x");
        UseRoots(Root().string() + ";" + More().string());
    }
    fs::path More() const { return AppDir.Path() / "more"; }
    fs::path FileList() const { return AppDir.Path() / "Filelist.txt"; }
    void UseRoots(const std::string& routePath) { Ini.Set("config", "RoutePath", routePath); }

    std::string PostSearch(const std::string& body) {
        return Exchange(Port(),
                        "POST /search HTTP/1.1\r\nHost: localhost\r\n"
                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body);
    }
    // The results page's body, checked to be one.
    std::string Results(const std::string& song) {
        const std::string answer = PostSearch("song=" + song + "&target=");
        EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK") << song;
        EXPECT_EQ(AnswerHeader(answer, "Pragma"), "no cahce") << song;
        EXPECT_EQ(AnswerHeader(answer, "Content-Type"), "text/html") << song;
        return AnswerBody(answer);
    }
    std::vector<std::string> SongList() {
        // App state is read on the loop thread and returned as a copy.
        return Server().RunOnLoop([this] { return Server().App().State().SongList.ToVector(); });
    }
    bool Rebuilding() {
        return Server().RunOnLoop([this] { return Server().App().State().CacheRebuilding; });
    }
    bool StatusShown(const std::string& text) {
        // Status texts shown by the view; the check only asks whether one of them occurred.
        const auto history = Server().View().StatusHistory();
        return std::find(history.begin(), history.end(), text) != history.end();
    }
};

TEST_F(SearchTest, FirstSearchWithAnEmptyCacheWaitsForTheRebuildThenAnswers) {
    Start();
    // Nothing is cached yet and no Filelist.txt was written, so the song list starts empty.
    ASSERT_TRUE(SongList().empty());
    // The POST is answered only after the walk has filled the cache and written Filelist.txt.
    const std::string body = Results("my+song");
    EXPECT_THAT(body, HasSubstr(std::string(kMySongLinks) + "My Song.mp3 in /Rock<br>"));
    EXPECT_TRUE(fs::exists(FileList()));
    EXPECT_FALSE(Rebuilding());
    EXPECT_TRUE(StatusShown("Building Search 0"));
}

TEST_F(SearchTest, CacheLinesOfBothRootsWithTagsInWalkOrderOnDiskSortedInMemory) {
    Ini.Set("DefHTML", "ID3v1", "1");
    Start();
    Results("anything");
    const std::string root = Root().string(), more = More().string();
    // The memory order ignores case: cover.jpg sorts before Jazz, which a byte order would put
    // first since 'J' is below 'c'. Folders carry D instead of a size, the picture is cached
    // although searches leave it out, and hidden entries are absent.
    const std::vector<std::string> sorted = {
        "Abbey Road|D|" + root,
        "Come Together.mp3|0.3 KB|" + root + "/Abbey Road",
        "cover.jpg|0.0 KB|" + root + "/Rock",
        "Jazz|D|" + more,
        "My Song.mp3|0.3 KB|" + root + "/Rock|Anthem|Beatmaker Band|Loud|1999|hidden gem|K",
        "Rock|D|" + root,
        "Take Five.ogg|0.0 KB|" + more + "/Jazz",
    };
    EXPECT_EQ(SongList(), sorted);
    const auto file = SplitTextLines(ReadFile(FileList()));
    EXPECT_THAT(file, ::testing::UnorderedElementsAreArray(sorted));
    // The walk puts the extra root after the whole first root.
    ASSERT_EQ(file.size(), sorted.size());
    // Indexes 5 and 6 are the last two of the seven lines.
    EXPECT_EQ(file[5], "Jazz|D|" + more);
    EXPECT_EQ(file[6], "Take Five.ogg|0.0 KB|" + more + "/Jazz");
}

TEST_F(SearchTest, ResultLinksForSongsOfTheFirstAndAnExtraRoot) {
    Start();
    struct TCase {
        std::string Song, Line;
    };
    const TCase cases[] = {
        {"my+song", std::string(kMySongLinks) + "My Song.mp3 in /Rock<br>"},
        {"TAKE", kTakeFiveLine},
        {"abbey", "<a href=\"/Abbey%20Road/\">(Abbey Road)</a><br>"},
        {"jaz", "<a href=\"/!!!QVR0/Jazz/\">(Jazz)</a> in /!!!QVR0<br>"},
    };
    for (const auto& c : cases) EXPECT_THAT(Results(c.Song), HasSubstr(c.Line)) << c.Song;
}

TEST_F(SearchTest, WhatIsNotFound) {
    Start();
    struct TCase {
        std::string Song, Absent;
    };
    const TCase cases[] = {
        {"cover", "cover.jpg"},        // pictures are not among the file types
        {"secret", "secret"},          // hidden files and folders are never recorded
        {"beatmaker", "My Song"},      // artists only when tags are read
        {"%3Cscript%3E", "<SCRIPT>"},  // the search text is shown as text
    };
    for (const auto& c : cases) EXPECT_THAT(Results(c.Song), Not(HasSubstr(c.Absent))) << c.Song;
}

TEST_F(SearchTest, WithTagsTheArtistFindsASongButTheCommentDoesNot) {
    Ini.Set("DefHTML", "ID3v1", "1");
    Start();
    EXPECT_THAT(Results("beatmaker"),
                HasSubstr(std::string(kMySongLinks) +
                          "Anthem - Beatmaker Band - Loud (0.3 KB) in /Rock<br>"));
    // The comment is in the cached line but is not searched.
    EXPECT_THAT(Results("gem"), Not(HasSubstr("My Song")));
}

TEST_F(SearchTest, EmptySearchShowsOnlyTheHeadingAndTheForm) {
    Start();
    const std::string body = Results("");
    // The title and the heading end in the search text, here empty.
    const std::string head =
        "<HTML><head><Title>DO3 Vudizu Search for </title></head><body>"
        "<h1>DO3 Vudizu Search for: </h1>";
    EXPECT_EQ(body.substr(0, head.size()), head);
    EXPECT_THAT(body, Not(HasSubstr("<a href")));
    EXPECT_THAT(body, HasSubstr("Search for <"));
    EXPECT_TRUE(body.ends_with("</body></html>"));
}

TEST_F(SearchTest, HeadingShowsTheSearchTextInCapitalsEscaped) {
    Start();
    // a%3Cb decodes to a<b, which is shown in capitals and escaped as &lt;.
    EXPECT_THAT(Results("a%3Cb"), HasSubstr("<h1>DO3 Vudizu Search for: A&lt;B</h1>"));
}

TEST_F(SearchTest, FormOfTheResultsPageKeepsTheTarget) {
    Start();
    const std::string body = AnswerBody(PostSearch("song=x&target=%2Fresults.htm"));
    // The target is URL-decoded and put back as the value of the form's target field.
    EXPECT_THAT(body, HasSubstr("name=\"target\" value=\"/results.htm\""));
}

TEST_F(SearchTest, GetSearchIsAlwaysTheSamePage) {
    Start();
    const std::string body =
        "<HTML><head><Title>Index of /</title></head><body><h1>Foo</h1></body></html>";
    EXPECT_EQ(Get("/search"), "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\n\r\n" + body);
}

TEST_F(SearchTest, SearchDuringARebuildGetsTheRebuildingPage) {
    // 2000 extra files make the walk long enough to still be running when the search is read.
    for (int i = 0; i < 2000; ++i)
        WriteFile(Root() / "Many" / ("n" + std::to_string(i) + ".mp3"), "x");
    Start();
    // The loop is held until the search has been sent, so the search can only
    // be read once the walk runs, however slow this machine is.
    const std::uint16_t port = Port();  // asks the loop, so before it is held
    std::promise<void> sent;
    auto searchSent = sent.get_future().share();
    // This task blocks the loop until the search has been sent (at most 5 s), then starts the
    // rebuild; the search is read only after that, so it finds the rebuild running.
    Server().PostToLoop([this, searchSent] {
        searchSent.wait_for(std::chrono::seconds(5));
        Server().App().RebuildSearchCache1Click();
    });
    const std::string body = "song=take";
    TRawClient client(port);
    client.Send("POST /search HTTP/1.1\r\nHost: localhost\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body);
    // Releases the held loop.
    sent.set_value();
    const std::string answer = client.ReadAll();
    EXPECT_THAT(AnswerBody(answer),
                HasSubstr("<h1>DO3 Vudizu Rebuilding search cache. This may take several minutes. "
                          "Pleass try your search later.</h1>"));
    // Once the walk ends, the same search finds the song; the larger tree makes the status history
    // include "Building Search 10".
    ASSERT_TRUE(Server().WaitFor([](TZO3Dodaer& app) { return !app.State().CacheRebuilding; }));
    EXPECT_THAT(Results("take"), HasSubstr(kTakeFiveLine));
    EXPECT_TRUE(StatusShown("Building Search 10"));
}

TEST_F(SearchTest, RebuildPageAnswersThenWalks) {
    Start();
    // The rebuild page needs the supervisor's login; its answer comes before the walk ends, so the
    // test waits for the flag to clear and the list to fill.
    const std::string answer = Get("/_rebuild", SupervisorLine());
    EXPECT_THAT(AnswerBody(answer),
                HasSubstr("Rebuilding search cache. This may take several minutes"));
    ASSERT_TRUE(Server().WaitFor([](TZO3Dodaer& app) {
        return !app.State().CacheRebuilding && !app.State().SongList.empty();
    }));
    EXPECT_TRUE(fs::exists(FileList()));
}

TEST_F(SearchTest, MissingFirstRootStillWalksTheExtraRoot) {
    // The first root does not exist; the extra root keeps its marker prefix, as in kTakeFiveLine.
    UseRoots((AppDir.Path() / "gone").string() + ";" + More().string());
    Start();
    EXPECT_THAT(Results("take"), HasSubstr(kTakeFiveLine));
    EXPECT_TRUE(StatusShown("Directory not found."));
}

TEST_F(SearchTest, CacheFileIsLoadedAtStartInFileOrderAndSearchedWithoutTheDisk) {
    const std::string rock = Root().string() + "/Rock";
    // CR LF lines; no Ghost.mp3 is written to disk, and the last folder lies under no root.
    WriteFile(FileList(), "Zed.mp3|1.0 KB|" + rock + "\r\nGhost.mp3|2.0 KB|" + rock +
                              "\r\nOld.mp3|1.0 KB|/no/longer/a/root\r\n");
    Start();
    // Loaded in file order, Zed before Ghost, not sorted as after a rebuild.
    EXPECT_EQ(SongList(),
              (std::vector<std::string>{"Zed.mp3|1.0 KB|" + rock, "Ghost.mp3|2.0 KB|" + rock,
                                        "Old.mp3|1.0 KB|/no/longer/a/root"}));
    EXPECT_THAT(Results("ghost"), HasSubstr("Ghost.mp3 in /Rock<br>"));
    // A line outside every root has no URL and is left out.
    EXPECT_THAT(Results("old"), Not(HasSubstr("Old.mp3")));
    // The rebuild's status never appears, so loading the file took the place of the walk.
    EXPECT_FALSE(StatusShown("Building Search 0"));
}

TEST_F(SearchTest, RebuiltCacheSurvivesARestartOfTheProgram) {
    Start();
    Results("x");
    const auto written = SplitTextLines(ReadFile(FileList()));
    ASSERT_FALSE(written.empty());
    // Destroying the server stops it; Rock is then deleted from disk before the restart.
    Server_.reset();
    fs::remove_all(Root() / "Rock");
    Start();
    // The list comes back in the file's walk order, and My Song is still found although its file
    // is gone.
    EXPECT_EQ(SongList(), written);
    EXPECT_THAT(Results("my+song"), HasSubstr("My Song.mp3 in /Rock<br>"));
}

}  // namespace
