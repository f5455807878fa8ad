// Folder index pages: the order and form of index lines, the
// pieces of the listing and the whole page, on small folders made on disk.
#include "library/index_page.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/text/text_helpers.h"

namespace {

namespace fs = std::filesystem;

// Cuts or pads the text to exactly `width` bytes with NULs, so "Title" at width 30 becomes 5
// letters and 25 NULs.
std::string Field(const std::string& text, std::size_t width) {
    std::string f = text.substr(0, width);
    f.resize(width, '\0');
    return f;
}

// An ID3v1 trailer with the given texts (year 1999, no comment, genre "A").
std::string Trailer(const std::string& title, const std::string& artist, const std::string& album) {
    // The trailer is 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, the fixed ID3v1 size that Song
    // places at the end of the file.
    return "TAG" + Field(title, 30) + Field(artist, 30) + Field(album, 30) + "1999" +
           Field("", 30) + "A";
}

// A song of `size` bytes whose last 128 bytes are the trailer when one is given.
std::string Song(std::size_t size, const std::string& trailer = {}) {
    std::string bytes(size, '\0');
    // The trailer is written at size - 128, so `size` must be at least 128. For Song(2048, ...) it
    // fills bytes 1920 to 2047.
    if (!trailer.empty()) bytes.replace(size - trailer.size(), trailer.size(), trailer);
    return bytes;
}

// Each test gets a fresh temporary folder holding "music", which is the first root (DocDir), and
// "localhost" as the request host used in absolute up links.
class IndexPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qv_index_XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why the template is a writable
        // std::string handed over through data().
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir_ = tmpl;
        fs::create_directories(Music());
        State.Settings.DocDir = Music().string();
        State.RequestHost = "localhost";
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form keeps TearDown from throwing if the folder is already partly gone.
        fs::remove_all(Dir_, ec);
    }

    fs::path Music() const { return Dir_ / "music"; }
    fs::path More() const { return Dir_ / "more"; }
    void AddExtraRoot() {
        fs::create_directories(More());
        // More becomes extra root 0, which the listings reach and link through the marker
        // "!!!QVR0".
        State.Settings.RootList.push_back(More().string());
    }
    static void Put(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the code under test reads it.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // A small example folder: /Rock/ with Live, b.mp3 and list.m3u.
    void MakeRock() {
        fs::create_directories(Music() / "Rock" / "Live");
        Put(Music() / "Rock" / "b.mp3", Song(1234567));
        // 100 bytes shows as "0.1 KB" in the listings.
        Put(Music() / "Rock" / "list.m3u", std::string(100, '#'));
    }
    std::string Index(const std::string& path, const std::string& pattern = {},
                      const std::string& suffix = {}) {
        // Builds a listing the way a page does: the raw lines for the folder first, then GetIndex
        // with the link suffix and the title pattern, both empty unless given.
        return GetIndex(State, path, suffix, GetRawIndex(State, path), Connection, pattern);
    }

    fs::path Dir_;
    TAppState State;
    TMyHttpConnection Connection;
};

// --- GetRawIndex -----------------------------------------------------------

TEST_F(IndexPageTest, RawIndexGivesOneLinePerEntryOfEachKind) {
    MakeRock();
    State.Settings.ID3v1 = true;
    Put(Music() / "Rock" / "tagged.mp3", Song(2048, Trailer("Title", "Artist", "Album")));
    Put(Music() / "Rock" / "notitle.mp3", Song(2048, Trailer("", "Artist", "Album")));
    Put(Music() / "Rock" / "cover.jpg", "JFIF");
    Put(Music() / "Rock" / ".hidden.mp3", "x");
    fs::create_directories(Music() / "Rock" / ".git");

    // Folders carry three leading spaces and "|D", so they sort before files. Dot names are left
    // out. 1234567 bytes shows as 1.2 MB and 2048 as 2.0 KB. Only tagged.mp3, with a non-empty tag
    // title, gets its tag fields, while notitle.mp3 has a trailer but shows none.
    const std::vector<std::string> expected = {
        "   Live|D",       "b.mp3|1.2 MB",       "cover.jpg|0.0 KB",
        "list.m3u|0.1 KB", "notitle.mp3|2.0 KB", "tagged.mp3|2.0 KB||Title|Artist|Album|1999||A|",
    };
    EXPECT_EQ(GetRawIndex(State, "/Rock/"), expected);
    // Only the folder part counts, it is found whatever its case, and a URL
    // path gives the same as its library path.
    EXPECT_EQ(GetRawIndex(State, "/Rock/index.htm"), expected);
    EXPECT_EQ(GetRawIndex(State, "/rOCK/whatever.mp3"), expected);
    // "/Rock" has no trailing slash, so its folder part is "/" and it lists the top folder.
    EXPECT_EQ(GetRawIndex(State, "/Rock"), GetRawIndex(State, "/"));
}

TEST_F(IndexPageTest, RawIndexWithoutTagsWhileID3v1IsOff) {
    Put(Music() / "tagged.mp3", Song(2048, Trailer("Title", "Artist", "Album")));
    EXPECT_EQ(GetRawIndex(State, "/"), (std::vector<std::string>{"tagged.mp3|2.0 KB"}));
}

TEST_F(IndexPageTest, RawIndexOfTheTopFolderMergesTheExtraRoots) {
    AddExtraRoot();
    State.Settings.ID3v1 = true;
    fs::create_directories(Music() / "Jazz");
    fs::create_directories(Music() / "Rock");
    fs::create_directories(More() / "Jazz");
    fs::create_directories(More() / "Blues");
    Put(More() / "c.mp3", Song(1024));
    Put(More() / "d.mp3", Song(1024, Trailer("Dee", "Art", "Alb")));
    Put(More() / ".hidden", "x");
    Put(Music() / "top.mp3", Song(1024));
    Put(More() / "Jazz" / "deep.mp3", Song(1024));

    // Entries of the extra root end in "|!!!QVR0"; files there are padded with empty fields up to
    // field 9 even without a tag (c.mp3). Jazz appears once per root. top.mp3 is a first-root file
    // with no trailer and has no extra fields.
    const std::vector<std::string> expected = {
        "   Blues|D|!!!QVR0",
        "   Jazz|D",
        "   Jazz|D|!!!QVR0",
        "   Rock|D",
        "c.mp3|1.0 KB||||||||!!!QVR0",
        "d.mp3|1.0 KB||Dee|Art|Alb|1999||A|!!!QVR0",
        "top.mp3|1.0 KB",
    };
    EXPECT_EQ(GetRawIndex(State, "/"), expected);
    // Marker aliases of the top folder list the same.
    EXPECT_EQ(GetRawIndex(State, "/!!!QVR0/"), expected);
    // A folder of an extra root lists its own entries only.
    EXPECT_EQ(GetRawIndex(State, "/!!!QVR0/Jazz/"), (std::vector<std::string>{"deep.mp3|1.0 KB"}));
    // Rock exists only as an empty folder of the first root, so its listing is empty even though
    // extra roots are set.
    EXPECT_EQ(GetRawIndex(State, "/Rock/"), std::vector<std::string>{});
    // A file of an extra root: field 9 is its marker, field 3 its tag title.
    EXPECT_EQ(GetField(expected[4], '|', 9), "!!!QVR0");
    EXPECT_EQ(GetField(expected[5], '|', 9), "!!!QVR0");
    EXPECT_EQ(GetField(expected[5], '|', 3), "Dee");
}

TEST_F(IndexPageTest, RawIndexOfMissingFoldersIsEmptyAndBadMarkersThrow) {
    AddExtraRoot();
    fs::create_directories(Music() / "Rock");
    // secret.mp3 lies beside the music folder, so the empty result for "/Rock/../../" shows that
    // ".." is not followed out of the root.
    Put(Dir_ / "secret.mp3", "x");
    EXPECT_TRUE(GetRawIndex(State, "/Nothing/").empty());
    EXPECT_TRUE(GetRawIndex(State, "/Rock/../").empty());
    EXPECT_TRUE(GetRawIndex(State, "/Rock/../../").empty());
    // With the extra root's folder gone, the top listing just skips it and does not fail.
    fs::remove_all(More());
    EXPECT_EQ(GetRawIndex(State, "/"), std::vector<std::string>{"   Rock|D"});
    // A marker that names a missing extra root (1 with only root 0 set) or has no number throws
    // instead of listing.
    EXPECT_THROW(GetRawIndex(State, "/!!!QVR1/x/"), std::runtime_error);
    EXPECT_THROW(GetRawIndex(State, "/!!!QVRx/x/"), std::runtime_error);
}

TEST_F(IndexPageTest, RawIndexShowsSizesBeyond32Bits) {
    Put(Music() / "huge.mp3", "");
    // 5 GiB is 5120 MiB, past the 32-bit range. The file is sparse, so it takes no real disk
    // space.
    fs::resize_file(Music() / "huge.mp3", 5ull << 30);  // sparse: 5 GiB
    EXPECT_EQ(GetRawIndex(State, "/"), std::vector<std::string>{"huge.mp3|5120.0 MB"});
}

TEST_F(IndexPageTest, RawIndexLeavesOutEntriesThatAreNeitherFilesNorFolders) {
    State.Settings.ID3v1 = true;
    // Opening a pipe for its tag would wait for a writer forever.
    ASSERT_EQ(::mkfifo((Music() / "pipe.mp3").c_str(), 0600), 0);
    fs::create_symlink(Music() / "missing", Music() / "dangling.mp3");
    fs::create_directories(Music() / "Real");
    fs::create_directory_symlink(Music() / "Real", Music() / "Linked");
    Put(Music() / "a.mp3", Song(200));
    // The dangling link and the pipe are dropped, while a link to a folder is listed as a folder
    // like Real.
    EXPECT_EQ(GetRawIndex(State, "/"),
              (std::vector<std::string>{"   Linked|D", "   Real|D", "a.mp3|0.2 KB"}));
}

TEST_F(IndexPageTest, EachSongIsOpenedOncePerPage) {
    State.Settings.ID3v1 = true;
    for (int i = 0; i < 5; ++i) Put(Music() / ("s" + std::to_string(i) + ".mp3"), Song(300));
    Put(Music() / "list.m3u", "x");
    Put(Music() / "cover.jpg", "x");

    // inotify on the music folder records every open of a file in it while the whole page is
    // built. The nonblocking read returns -1 once the queue is drained, which ends the loop.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, Music().c_str(), IN_OPEN), 0);
    ASSERT_TRUE(IndexPage(State, "/", Connection).has_value());

    std::map<std::string, int> opens;
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        if (got <= 0) break;
        for (char* p = buffer; p < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // Events with no name are the folder itself being opened to list it, and they are not
            // counted.
            if (event->len > 0) ++opens[event->name];
            // Each event is its header plus `len` bytes of padded name, which is why the step adds
            // both.
            p += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    // Each song is opened exactly once although it is both listed and read for its tag. list.m3u
    // and cover.jpg are never opened.
    EXPECT_EQ(opens,
              (std::map<std::string, int>{
                  {"s0.mp3", 1}, {"s1.mp3", 1}, {"s2.mp3", 1}, {"s3.mp3", 1}, {"s4.mp3", 1}}));
}

// --- GetIndex --------------------------------------------------------------

TEST_F(IndexPageTest, ListingOfTheExampleFolder) {
    MakeRock();
    // The up link is absolute, with the host. Folder links end in "/" and show the name in
    // parentheses. A song's Listen link swaps its extension for .m3u, while the playlist links to
    // itself for both. With one song only, no "Listen to all" line follows.
    EXPECT_EQ(Index("/Rock/"),
              "<a href=\"http://localhost/\">(Up a level)</a><br>"
              "<a href=\"/Rock/Live/\">(Live)</a><br>"
              "<a href=\"/Rock/b.m3u\">Listen</a> <a href=\"/Rock/b.mp3\">Download</a> "
              "b.mp3 (1.2 MB)<br>"
              "<a href=\"/Rock/list.m3u\">Listen</a> <a href=\"/Rock/list.m3u\">Download</a> "
              "list.m3u (0.1 KB)<br>");
    // The file part of the path and the URL form change nothing.
    EXPECT_EQ(Index("/Rock/index.htm"), Index("/Rock/"));
}

TEST_F(IndexPageTest, ListingOfAMissingFolderIsEmpty) {
    // Raw lines are given directly here: a folder that does not exist yields nothing at all, not
    // even an up link.
    EXPECT_EQ(GetIndex(State, "/Nothing/", {}, {"   Live|D", "a.mp3|1.0 KB"}, Connection, {}), "");
    EXPECT_EQ(GetIndex(State, "/../", {}, {"a.mp3|1.0 KB"}, Connection, {}), "");
}

TEST_F(IndexPageTest, UpLinkRules) {
    AddExtraRoot();
    fs::create_directories(Music() / "Rock" / "Live");
    fs::create_directories(More() / "Jazz" / "Cool");
    const std::string up = "\">(Up a level)</a><br>";
    struct TCase {
        std::string Path, UpLink;  // UpLink empty: none
    };
    // With no lines given, the listing is only the up link. The top folder and its marker aliases
    // get none. Other folders link to their parent, keeping the marker for folders of an extra
    // root.
    const TCase cases[] = {
        {"/", ""},
        {"/index.htm", ""},
        {"/!!!QVR0/", ""},
        {"/!!!QVR0", ""},
        {"/Rock/", "<a href=\"http://localhost/" + up},
        {"/Rock/Live/", "<a href=\"http://localhost/Rock/" + up},
        {"/!!!QVR0/Jazz/", "<a href=\"http://localhost/!!!QVR0/" + up},
        {"/!!!QVR0/Jazz/Cool/", "<a href=\"http://localhost/!!!QVR0/Jazz/" + up},
    };
    for (const auto& c : cases) {
        const std::string listing = GetIndex(State, c.Path, {}, {}, Connection, {});
        EXPECT_EQ(listing, c.UpLink) << c.Path;
    }
}

TEST_F(IndexPageTest, UpLinkCarriesTheAccessLoginAndTheLinkSuffix) {
    fs::create_directories(Music() / "My Rock" / "Live");
    Connection.AuthUser = "guest";
    Connection.AuthPassword = "pw";
    // The path stays percent-encoded, the account goes into the up link as user:password@, and the
    // suffix is appended to the up link and to folder links.
    EXPECT_EQ(Index("/My%20Rock/Live/", {}, "index.htm"),
              "<a href=\"http://guest:pw@localhost/My%20Rock/index.htm\">(Up a level)</a><br>");
    // Only the user is cleared, yet no credentials appear, so a password without a user is left
    // out.
    Connection.AuthUser.clear();
    EXPECT_EQ(Index("/My%20Rock/", {}, "list.htm"),
              "<a href=\"http://localhost/list.htm\">(Up a level)</a><br>"
              "<a href=\"/My%20Rock/Live/list.htm\">(Live)</a><br>");
}

TEST_F(IndexPageTest, TheHostIsEscapedInTheUpLink) {
    fs::create_directories(Music() / "Rock");
    State.RequestHost = "evil\"><script>";
    // The host is HTML-escaped, so its quote and angle brackets cannot close the href attribute or
    // add markup.
    EXPECT_EQ(Index("/Rock/"),
              "<a href=\"http://evil&quot;&gt;&lt;script&gt;/\">(Up a level)</a><br>");
}

TEST_F(IndexPageTest, TopFolderLinksEntriesOfEveryRoot) {
    AddExtraRoot();
    fs::create_directories(Music() / "Rock");
    fs::create_directories(More() / "Jazz");
    Put(More() / "c.mp3", Song(1024));
    // The first root has no Jazz, so the only Jazz entry is the extra root's and it links below
    // "/!!!QVR0/". Entries of both roots are sorted together by name.
    const std::string expected =
        "<a href=\"/!!!QVR0/Jazz/\">(Jazz)</a><br>"
        "<a href=\"/Rock/\">(Rock)</a><br>"
        "<a href=\"/!!!QVR0/c.m3u\">Listen</a> <a href=\"/!!!QVR0/c.mp3\">Download</a> "
        "c.mp3 (1.0 KB)<br>";
    EXPECT_EQ(Index("/"), expected);
    // Reached through a marker alias, the top folder has the same links.
    EXPECT_EQ(Index("/!!!QVR0/"), expected);
    // A folder of an extra root links below its marker.
    Put(More() / "Jazz" / "take five.mp3", Song(1024));
    EXPECT_EQ(Index("/!!!QVR0/Jazz/"),
              "<a href=\"http://localhost/!!!QVR0/\">(Up a level)</a><br>"
              "<a href=\"/!!!QVR0/Jazz/take%20five.m3u\">Listen</a> "
              "<a href=\"/!!!QVR0/Jazz/take%20five.mp3\">Download</a> take five.mp3 (1.0 KB)<br>");
}

TEST_F(IndexPageTest, ListenToAllCountsSongsButNotPlaylists) {
    MakeRock();
    Put(Music() / "Rock" / "c.ogg", Song(1024));
    Put(Music() / "Rock" / "cover.jpg", "JFIF");
    const std::string listing = Index("/Rock/");
    // An .ogg file counts as a song and gets its own .m3u Listen link.
    EXPECT_NE(listing.find("<a href=\"/Rock/c.m3u\">Listen</a> "), std::string::npos);
    // cover.jpg is in the raw index but is left out of the page.
    EXPECT_EQ(listing.find("cover.jpg"), std::string::npos);  // not of FileTypes
    // The link is the folder path with ".m3u" added, it comes last, and its count covers b.mp3 and
    // c.ogg but not list.m3u.
    const std::string all = "<a href=\"/Rock.m3u\">Listen to all 2 files</a><br>";
    ASSERT_GE(listing.size(), all.size());
    EXPECT_EQ(listing.substr(listing.size() - all.size()), all);

    // In the top folder the link is /.m3u.
    Put(Music() / "x.mp3", Song(10));
    Put(Music() / "y.MP3", Song(10));
    const std::string top = Index("/");
    // x.mp3 and y.MP3 both count, so the extension is matched whatever its case. The Rock folder
    // adds nothing to the top folder's count.
    EXPECT_NE(top.find("<a href=\"/.m3u\">Listen to all 2 files</a><br>"), std::string::npos);

    // One song alone gets no such link.
    fs::remove(Music() / "Rock" / "c.ogg");
    EXPECT_EQ(Index("/Rock/").find("Listen to all"), std::string::npos);
}

TEST_F(IndexPageTest, ListenAndDownloadSettings) {
    MakeRock();
    Put(Music() / "Rock" / "c.mp3", Song(1024));
    State.Settings.Listen = false;
    const std::string listing = Index("/Rock/");
    // With Listen off, every Listen link goes, including the "Listen to all" line.
    EXPECT_EQ(listing.find("Listen"), std::string::npos);
    EXPECT_NE(listing.find("<a href=\"/Rock/c.mp3\">Download</a> c.mp3 (1.0 KB)<br>"),
              std::string::npos);

    State.Settings.Listen = true;
    State.Settings.Download = false;
    // With Download off, playlists keep only their Listen link, and the "Listen to all" line
    // stays.
    EXPECT_EQ(Index("/Rock/"),
              "<a href=\"http://localhost/\">(Up a level)</a><br>"
              "<a href=\"/Rock/Live/\">(Live)</a><br>"
              "<a href=\"/Rock/b.m3u\">Listen</a> b.mp3 (1.2 MB)<br>"
              "<a href=\"/Rock/c.m3u\">Listen</a> c.mp3 (1.0 KB)<br>"
              "<a href=\"/Rock/list.m3u\">Listen</a> list.m3u (0.1 KB)<br>"
              "<a href=\"/Rock.m3u\">Listen to all 2 files</a><br>");
}

TEST_F(IndexPageTest, TitlesFromThePattern) {
    State.Settings.ID3v1 = true;
    fs::create_directories(Music() / "Rock");
    Put(Music() / "Rock" / "a.mp3", Song(2048, Trailer("Song", "Band", "Record")));
    Put(Music() / "Rock" / "b.mp3", Song(1234567));
    Put(Music() / "Rock" / "c.mp3", Song(2048, Trailer("", "Nobody", "Nothing")));
    State.Settings.Listen = false;
    State.Settings.Download = false;
    // %2 is the tag title, %1 the artist, %3 the album and %s the size. A song without a tag title
    // shows its file name for %2 and blanks for the other tag fields, whether it has a trailer
    // (c.mp3) or not (b.mp3).
    EXPECT_EQ(Index("/Rock/", "%2 - %1 - %3 (%s)"),
              "<a href=\"http://localhost/\">(Up a level)</a><br>"
              "Song - Band - Record (2.0 KB)<br>"
              "b.mp3 -  -  (1.2 MB)<br>"
              "c.mp3 -  -  (2.0 KB)<br>");
    // %7 is the file name, %9 its extension, %4 the year and %6 the genre. %8 is empty for folder
    // listings, while search lines give it their folder below.
    EXPECT_EQ(Index("/Rock/", "%7|%9|%4|%6|%8"),
              "<a href=\"http://localhost/\">(Up a level)</a><br>"
              "a.mp3|mp3|1999|A|<br>b.mp3|mp3|||<br>c.mp3|mp3|||<br>");
}

TEST_F(IndexPageTest, MarkupFromTheLibraryIsShownAsText) {
    State.Settings.ID3v1 = true;
    fs::create_directories(Music() / "A&B <x>");
    Put(Music() / "A&B <x>" / "Rock & Roll.mp3",
        Song(2048, Trailer("<script>alert(1)</script>", "Tom & \"Jerry\"", "1<2")));
    Put(Music() / "A&B <x>" / "say \"hi\".mp3", Song(1024));

    // The folder path shows in its link and text.
    EXPECT_EQ(Index("/"), "<a href=\"/A%26B%20%3cx%3e/\">(A&amp;B &lt;x&gt;)</a><br>");

    // Every tag field and the file name are HTML-escaped when put into the pattern. A quote in a
    // file name is not percent-encoded in the href, so it appears there as &quot;.
    EXPECT_EQ(Index("/A%26B%20%3cx%3e/", "%2 - %1 - %3 (%s) %7"),
              "<a href=\"http://localhost/\">(Up a level)</a><br>"
              "<a href=\"/A%26B%20%3cx%3e/Rock%20%26%20Roll.m3u\">Listen</a> "
              "<a href=\"/A%26B%20%3cx%3e/Rock%20%26%20Roll.mp3\">Download</a> "
              "&lt;script&gt;alert(1)&lt;/script&gt; - Tom &amp; &quot;Jerry&quot; - 1&lt;2 "
              "(2.0 KB) Rock &amp; Roll.mp3<br>"
              "<a href=\"/A%26B%20%3cx%3e/say%20&quot;hi&quot;.m3u\">Listen</a> "
              "<a href=\"/A%26B%20%3cx%3e/say%20&quot;hi&quot;.mp3\">Download</a> "
              "say &quot;hi&quot;.mp3 -  -  (1.0 KB) say &quot;hi&quot;.mp3<br>"
              "<a href=\"/A%26B%20%3cx%3e.m3u\">Listen to all 2 files</a><br>");

    // Without a pattern the name itself is escaped.
    State.Settings.Listen = false;
    State.Settings.Download = false;
    EXPECT_EQ(Index("/A%26B%20%3cx%3e/"),
              "<a href=\"http://localhost/\">(Up a level)</a><br>"
              "Rock &amp; Roll.mp3 (2.0 KB)<br>say &quot;hi&quot;.mp3 (1.0 KB)<br>");
}

TEST_F(IndexPageTest, ThePatternItselfStaysAsWritten) {
    State.Settings.ID3v1 = true;
    Put(Music() / "a.mp3", Song(2048, Trailer("<i>", "x", "y")));
    State.Settings.Listen = false;
    State.Settings.Download = false;
    // Markup written in the pattern is kept as it is, while the tag value put into it is escaped.
    EXPECT_EQ(Index("/", "<b>%2</b>"), "<b>&lt;i&gt;</b><br>");
}

TEST_F(IndexPageTest, SearchCacheLinesLinkBelowTheirRoot) {
    AddExtraRoot();
    fs::create_directories(Music() / "Rock" / "Live");
    const std::string music = Music().string();
    const std::string more = More().string();
    // Search lines carry an absolute folder as field 2. It is cut to a path below the first root,
    // or below "!!!QVR0" for the extra root. A folder under no root links at the top with an empty
    // %8, and "music2" does not count as being inside "music" just because the name begins with
    // it.
    const std::vector<std::string> lines = {
        "a.mp3|1.0 KB|" + music + "/Rock/Live|T|A|B|2000||A",
        "b.mp3|2.0 KB|" + more + "/Jazz",
        "c.mp3|3.0 KB|/elsewhere",
        // A sibling whose name begins with the root's name is no folder of it.
        "d.mp3|4.0 KB|" + music + "2/Pop",
    };
    State.Settings.Listen = false;
    EXPECT_EQ(GetIndex(State, "/", {}, lines, Connection, "%2 in %8"),
              "<a href=\"/Rock/Live/a.mp3\">Download</a> T in /Rock/Live<br>"
              "<a href=\"/!!!QVR0/Jazz/b.mp3\">Download</a> b.mp3 in !!!QVR0/Jazz<br>"
              "<a href=\"/c.mp3\">Download</a> c.mp3 in <br>"
              "<a href=\"/d.mp3\">Download</a> d.mp3 in <br>");
}

// --- The search form and the whole page ------------------------------------

TEST(SearchFormTest, TheFormOfTheDescription) {
    // An empty target gives an empty hidden value. The host becomes part of the form's action URL.
    EXPECT_EQ(SearchForm("localhost:8080", ""),
              "<form method=\"POST\" action=\"http://localhost:8080/search\" name=\"Song "
              "Search\"><p><input type=\"text\" name=\"song\" size=\"40\"><input type=\"hidden\" "
              "name=\"target\" value=\"\"><input type=\"submit\" value=\"submit\" name=\"B1\">");
}

TEST(SearchFormTest, HostAndTargetAreEscaped) {
    const std::string form = SearchForm("a\"b<c>&d", "/x\"><script>&.htm");
    EXPECT_NE(form.find("action=\"http://a&quot;b&lt;c&gt;&amp;d/search\""), std::string::npos);
    // Both the host and the target are HTML-escaped, so no raw "<script>" survives in the form.
    EXPECT_NE(form.find("value=\"/x&quot;&gt;&lt;script&gt;&amp;.htm\">"), std::string::npos);
    EXPECT_EQ(form.find("<script>"), std::string::npos);
}

TEST(SearchFormTest, WithoutAHostTheActionHasAnEmptyHost) {
    TMyHttpConnection connection;
    EXPECT_NE(GetSearchStr(connection, "t").find("action=\"http:///search\""), std::string::npos);
    EXPECT_NE(GetSearchStr(connection, "t").find("value=\"t\""), std::string::npos);
}

TEST_F(IndexPageTest, WholePageOfAnEmptyFolder) {
    fs::create_directories(Music() / "Empty");
    State.Settings.ServerName = "My Server";
    // The server name goes into both the title and the heading. With no lines, the body is the up
    // link, then the search form with an empty host and target, then the footer.
    EXPECT_EQ(IndexPage(State, "/Empty/index.htm", Connection),
              "<HTML><head><Title>My Server Index of /Empty/</title></head><body>"
              "<h1>My Server Index of /Empty/</h1>"
              "<a href=\"http://localhost/\">(Up a level)</a><br>"
              "<hr><h2>Search</h2>" +
                  SearchForm("", "") +
                  "<hr>Powered by <a href=\"https://quaverly.example/\" "
                  "target=\"_blank\">Quaverly v1.00</a></body></html>");
    // A folder that does not exist gives no page at all, as an empty optional.
    EXPECT_FALSE(IndexPage(State, "/Missing/index.htm", Connection).has_value());
}

TEST_F(IndexPageTest, WholePageEscapesTheFolderPathAndUsesThePatternOnlyWithID3v1) {
    fs::create_directories(Music() / "a<b>");
    Put(Music() / "a<b>" / "s.mp3", Song(2048, Trailer("Title", "Artist", "Album")));
    State.Settings.Listen = false;
    State.Settings.Download = false;
    const std::string off = *IndexPage(State, "/a%3cb%3e/", Connection);
    // Without ServerName the default name is used. The folder path is decoded and then
    // HTML-escaped in the title and the heading.
    EXPECT_NE(off.find("<Title>DO3 Vudizu Index of /a&lt;b&gt;/</title>"), std::string::npos);
    EXPECT_NE(off.find("<h1>DO3 Vudizu Index of /a&lt;b&gt;/</h1>"), std::string::npos);
    EXPECT_NE(off.find("<br>s.mp3 (2.0 KB)<br><hr>"), std::string::npos);

    State.Settings.ID3v1 = true;
    const std::string on = *IndexPage(State, "/a%3cb%3e/", Connection);
    // The same file shows its tag text only once ID3v1 is on. With it off, the name and size are
    // shown.
    EXPECT_NE(on.find("<br>Title - Artist - Album (2.0 KB)<br><hr>"), std::string::npos);
}

}  // namespace
