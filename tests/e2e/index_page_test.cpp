// Folder index pages over HTTP: whole answers byte for byte on a
// small library of two roots, the "Listen to all" count, names in other
// letter cases, paths that leave the root, bad root markers and tag texts
// with markup.
#include <gtest/gtest.h>

#include <string>

#include "raw_http.h"
#include "server_fixture.h"

namespace {

// Cuts the text to width bytes and pads with NUL bytes to exactly width. For example, "Cee" at
// width 30 becomes "Cee" followed by 27 NULs.
std::string Field(const std::string& text, std::size_t width) {
    std::string f = text.substr(0, width);
    f.resize(width, '\0');
    return f;
}

// `size` bytes of a song whose last 128 bytes are an ID3v1 trailer with the
// given title, artist and album when `title` is given, else without a tag.
std::string Song(std::size_t size, const std::string& title = {}, const std::string& artist = {},
                 const std::string& album = {}) {
    // 0xFF filler contains no "TAG", so a song without a title stays untagged.
    std::string bytes(size, '\xFF');
    if (!title.empty()) {
        // 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, the ID3v1 layout with an empty comment field.
        // A size below 128 would make replace throw std::out_of_range.
        const std::string trailer = "TAG" + Field(title, 30) + Field(artist, 30) +
                                    Field(album, 30) + "2001" + Field("", 30) + "\x11";
        bytes.replace(size - trailer.size(), trailer.size(), trailer);
    }
    return bytes;
}

std::string Page(const std::string& folder, const std::string& listing) {
    // The folder appears in both the title and the h1. Content-Length is the body's size.
    const std::string body =
        "<HTML><head><Title>DO3 Vudizu Index of " + folder +
        "</title></head><body><h1>DO3 Vudizu Index of " + folder + "</h1>" + listing +
        "<hr><h2>Search</h2><form method=\"POST\" action=\"http://localhost/search\" "
        "name=\"Song Search\"><p><input type=\"text\" name=\"song\" size=\"40\"><input "
        "type=\"hidden\" name=\"target\" value=\"\"><input type=\"submit\" value=\"submit\" "
        "name=\"B1\"><hr>Powered by <a href=\"https://quaverly.example/\" "
        "target=\"_blank\">Quaverly v1.00</a></body></html>";
    // The answer is whole, byte for byte, so tests compare it with ==.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

class IndexPageTest : public TServerTest {
  protected:
    void SetUp() override {
        // Files at the top of the extra root are listed together with the first root's top folder
        // at "/".
        Ini.Set("config", "RoutePath", Root().string() + ";" + Extra().string());
        // A small folder with a subfolder, an untagged song and a stored playlist.
        std::filesystem::create_directories(Root() / "Rock" / "Live");
        WriteFile(Root() / "Rock" / "b.mp3", Song(1234567));
        // 100 bytes is shown as "0.1 KB".
        WriteFile(Root() / "Rock" / "list.m3u", std::string(100, '#'));
        // The top of the extra root.
        std::filesystem::create_directories(Extra() / "Jazz");
        WriteFile(Extra() / "c.mp3", Song(2048, "Cee", "Band", "Record"));
    }
    std::filesystem::path Extra() const { return AppDir.Path() / "more"; }
};

// The listing of the example folder as asked for under `folder`.
std::string RockListing(const std::string& folder) {
    return "<a href=\"http://localhost/\">(Up a level)</a><br>"
           "<a href=\"" +
           folder +
           "Live/\">(Live)</a><br>"
           "<a href=\"" +
           folder + "b.m3u\">Listen</a> <a href=\"" + folder +
           "b.mp3\">Download</a> b.mp3 (1.2 MB)<br>"
           "<a href=\"" +
           folder + "list.m3u\">Listen</a> <a href=\"" + folder +
           "list.m3u\">Download</a> list.m3u (0.1 KB)<br>";
}

TEST_F(IndexPageTest, FolderPageOfTheDescriptionsExample) {
    Start();
    // 1234567 bytes is shown as "1.2 MB".
    EXPECT_EQ(Get("/Rock/"),
              Page("/Rock/",
                   "<a href=\"http://localhost/\">(Up a level)</a><br>"
                   "<a href=\"/Rock/Live/\">(Live)</a><br>"
                   "<a href=\"/Rock/b.m3u\">Listen</a> <a href=\"/Rock/b.mp3\">Download</a> "
                   "b.mp3 (1.2 MB)<br>"
                   "<a href=\"/Rock/list.m3u\">Listen</a> <a href=\"/Rock/list.m3u\">Download</a> "
                   "list.m3u (0.1 KB)<br>"));
    // The same folder asked for by its index file; in other letter cases it
    // is found and shown (and linked) under the path as asked for.
    EXPECT_EQ(Get("/Rock/index.htm"), Page("/Rock/", RockListing("/Rock/")));
    // The folder on disk is "Rock", but heading and links keep "/rock/" as asked.
    EXPECT_EQ(Get("/rock/INDEX.HTML"), Page("/rock/", RockListing("/rock/")));
}

TEST_F(IndexPageTest, TopFolderMergesTheExtraRootWithoutUpLink) {
    Start();
    // Folders come first, Jazz before Rock. Anything from the extra root is linked under the
    // marker. 2048 bytes is "2.0 KB". The top folder has no up link.
    const std::string listing =
        "<a href=\"/!!!QVR0/Jazz/\">(Jazz)</a><br>"
        "<a href=\"/Rock/\">(Rock)</a><br>"
        "<a href=\"/!!!QVR0/c.m3u\">Listen</a> <a href=\"/!!!QVR0/c.mp3\">Download</a> "
        "c.mp3 (2.0 KB)<br>";
    EXPECT_EQ(Get("/"), Page("/", listing));
    // The marker alias shows the top folder with the same links.
    EXPECT_EQ(Get("/!!!QVR0/"), Page("/!!!QVR0/", listing));
    // A folder of the extra root leads up to the marker alias.
    EXPECT_EQ(Get("/!!!QVR0/Jazz/"),
              Page("/!!!QVR0/Jazz/", "<a href=\"http://localhost/!!!QVR0/\">(Up a level)</a><br>"));
}

TEST_F(IndexPageTest, TagsAndTitlesWithID3v1On) {
    Ini.Set("DefHTML", "ID3v1", "1");
    Start();
    // A tagged song shows title, artist and album joined by " - ".
    const std::string body = AnswerBody(Get("/"));
    EXPECT_NE(body.find("<a href=\"/!!!QVR0/c.mp3\">Download</a> Cee - Band - Record (2.0 KB)<br>"),
              std::string::npos)
        << body;
    // An untagged song shows its file name followed by two empty fields, hence "b.mp3 -  - ".
    EXPECT_NE(AnswerBody(Get("/Rock/"))
                  .find("<a href=\"/Rock/b.mp3\">Download</a> b.mp3 -  -  (1.2 MB)<br>"),
              std::string::npos);
}

TEST_F(IndexPageTest, ListenToAllCountsTheSongs) {
    WriteFile(Root() / "Rock" / "a.ogg", Song(1024));
    WriteFile(Root() / "Rock" / "c.mp3", Song(1024));
    WriteFile(Root() / "Rock" / "cover.jpg", "JFIF");
    Start();
    const std::string body = AnswerBody(Get("/Rock/"));
    // 3 is a.ogg, b.mp3 and c.mp3. The stored list.m3u and cover.jpg are not counted, and
    // cover.jpg is not listed at all. The link is named after the folder, one level up.
    EXPECT_NE(body.find("<a href=\"/Rock.m3u\">Listen to all 3 files</a><br><hr>"),
              std::string::npos)
        << body;
    EXPECT_EQ(body.find("cover.jpg"), std::string::npos);
}

TEST_F(IndexPageTest, ListenOffLeavesTheDownloadLinks) {
    WriteFile(Root() / "Rock" / "c.mp3", Song(1024));
    // Listen off removes every "Listen", "Listen to all" included.
    Ini.Set("Advanced", "Listen", "0");
    Start();
    const std::string body = AnswerBody(Get("/Rock/"));
    EXPECT_EQ(body.find("Listen"), std::string::npos);
    EXPECT_NE(body.find("<a href=\"/Rock/c.mp3\">Download</a> c.mp3 (1.0 KB)<br>"),
              std::string::npos);
}

TEST_F(IndexPageTest, UpperCaseExtensionIsListedAndDelivered) {
    WriteFile(Root() / "Rock" / "LOUD.MP3", Song(3000));
    Start();
    const std::string body = AnswerBody(Get("/Rock/"));
    EXPECT_NE(
        body.find("<a href=\"/Rock/LOUD.m3u\">Listen</a> <a href=\"/Rock/LOUD.MP3\">Download</a> "
                  "LOUD.MP3 (2.9 KB)<br>"),
        std::string::npos)
        << body;
    // 2 is b.mp3 and LOUD.MP3. 3000 / 1024 is about 2.93, shown as "2.9 KB". The Listen link
    // lowers the extension to .m3u.
    EXPECT_NE(body.find("Listen to all 2 files"), std::string::npos);
    const std::string song = Get("/Rock/LOUD.MP3");
    EXPECT_EQ(StatusLine(song), "HTTP/1.1 200 OK");
    EXPECT_EQ(AnswerBody(song).size(), 3000u);
}

TEST_F(IndexPageTest, PathsThatLeaveTheRootAndMissingFoldersAreNotFound) {
    WriteFile(AppDir.Path() / "outside" / "x.mp3", Song(10));
    Start();
    // "/Rock/../" would land inside the root yet still gets 404, as a parent step does in any
    // path. "/Nothing/" does not exist.
    for (const char* path : {"/Rock/../", "/Rock/../../outside/", "/../", "/Nothing/"}) {
        EXPECT_EQ(StatusLine(Get(path)), "HTTP/1.1 404 Not Found") << path;
    }
}

TEST_F(IndexPageTest, BadRootMarkerClosesTheConnectionWithoutAnAnswer) {
    Start();
    // An unknown digit, a letter in place of the digit, and a marker that is not at the start of
    // the path.
    for (const char* path : {"/!!!QVR7/", "/!!!QVR7/x/", "/!!!QVRx/y/", "/a/!!!QVR0/b/"}) {
        TRawClient client(Port());
        // Keep-Alive is asked for, so a closed socket means the server dropped it, not a normal
        // end.
        client.Send(std::string("GET ") + path +
                    " HTTP/1.1\r\nHost: localhost\r\nConnection: Keep-Alive\r\n\r\n");
        EXPECT_TRUE(client.ClosedByServer()) << path;
    }
    // The server goes on.
    EXPECT_EQ(StatusLine(Get("/Rock/")), "HTTP/1.1 200 OK");
}

TEST_F(IndexPageTest, MarkupInTagsAndNamesIsShownAsText) {
    Ini.Set("DefHTML", "ID3v1", "1");
    // The '&' in the file name becomes %26 in the href. The tag fields, not the name, are what is
    // shown.
    WriteFile(Root() / "Rock" / "x&y.mp3", Song(2048, "<script>alert(1)</script>", "A\"B", "<i>"));
    Start();
    const std::string body = AnswerBody(Get("/Rock/"));
    // Exact "<script>" and "<i>" must not appear. Other markup such as "<input" is allowed.
    EXPECT_EQ(body.find("<script>"), std::string::npos);
    EXPECT_EQ(body.find("<i>"), std::string::npos);
    EXPECT_NE(
        body.find("<a href=\"/Rock/x%26y.mp3\">Download</a> "
                  "&lt;script&gt;alert(1)&lt;/script&gt; - A&quot;B - &lt;i&gt; (2.0 KB)<br>"),
        std::string::npos)
        << body;
}

TEST_F(IndexPageTest, UpLinkCarriesTheAccessLogin) {
    Ini.Set("admin", "RequirePW", "1")
        .Set("Admin", "AccessUser", "guest")
        .Set("Admin", "AccessPW", "pw");
    Start();
    // The request carries the access login, and the up link embeds it as user:pw in the URL.
    const std::string body = AnswerBody(Get("/Rock/Live/", BasicLine("guest", "pw")));
    // Live is empty, so the up link is followed directly by the rule.
    EXPECT_NE(body.find("<h1>DO3 Vudizu Index of /Rock/Live/</h1>"
                        "<a href=\"http://guest:pw@localhost/Rock/\">(Up a level)</a><br><hr>"),
              std::string::npos)
        << body;
}

}  // namespace
