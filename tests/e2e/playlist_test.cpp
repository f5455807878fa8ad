// Playlists over HTTP: stored ones rewritten, single songs with and without
// their title line, folders, the top folder across roots, and credentials.
#include <gtest/gtest.h>

#include <filesystem>

#include "raw_http.h"
#include "server_fixture.h"

namespace {

class PlaylistTest : public TServerTest {
  protected:
    void SetUp() override {
        // Rock gets songs of both kinds, playlists, a picture and a subfolder; mix.m3u mixes a
        // backslash path, an absolute path, an outside URL and an empty last line, each rewritten
        // in StoredPlaylistIsRewrittenToAbsoluteUrls.
        const auto rock = Root() / "Rock";
        std::filesystem::create_directories(rock / "Live");
        for (const char* name : {"a.mp3", "b.ogg", "c.m3u", "cover.jpg", "Song.MP3", "Only.ogg"})
            WriteFile(rock / name, "x");
        WriteFile(rock / "Live" / "inner.mp3", "x");
        WriteFile(rock / "mix.m3u",
                  "#EXTM3U\r\n#EXTINF:123,X\r\nRock\\a.mp3\r\n/Rock/b.ogg\r\n"
                  "http://radio.example/stream.mp3\r\n\r\n");
        WriteFile(Root() / "top.mp3", "x");
        std::filesystem::create_directories(Extra() / "Jazz");
        WriteFile(Extra() / "c.mp3", "x");
        // Roots are joined with ';': the temp root first, then `more`.
        Ini.Set("config", "RoutePath", Root().string() + ";" + Extra().string());
    }
    std::filesystem::path Extra() const { return AppDir.Path() / "more"; }

    // The body of a playlist, checked to be one.
    std::string Playlist(const std::string& path, const std::string& extraLines = {}) {
        const std::string answer = Get(path, extraLines);
        // EXPECT rather than ASSERT, so a bad answer still returns its body, and the path names
        // the failing request.
        EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK") << path;
        EXPECT_EQ(AnswerHeader(answer, "Content-Type"), "audio/x-mpegurl") << path;
        return AnswerBody(answer);
    }
    void CacheSong(const std::string& line) {
        // The song cache is app state, so the line is added on the server's loop thread; the
        // fields after the folder feed the title line, as in "T - A - B (3.2 MB)".
        Server().RunOnLoop([this, line] { Server().App().State().SongList.push_back(line); });
    }
};

TEST_F(PlaylistTest, SingleSongWithItsTitleOnlyWhenTitlesAreOnAndCached) {
    Ini.Set("DefHTML", "ID3v1", "1");
    Start();
    EXPECT_EQ(Playlist("/Rock/Song.m3u"), "http://localhost/Rock/Song.mp3\r\n");  // not cached
    CacheSong("Song.mp3|3.2 MB|" + (Root() / "Rock").string() + "|T|A|B|2001||");
    EXPECT_EQ(Playlist("/Rock/Song.m3u"),
              "#EXTM3U\r\n#EXTINF: 0,T - A - B (3.2 MB)\r\nhttp://localhost/Rock/Song.mp3\r\n");
}

TEST_F(PlaylistTest, SingleSongWithoutTitlesAndTheOggFallback) {
    Start();
    CacheSong("Song.mp3|3.2 MB|" + (Root() / "Rock").string() + "|T|A|B|2001||");
    // The request names Song.m3u and the file on disk is Song.MP3, yet the URL carries the
    // lowercase .mp3.
    EXPECT_EQ(Playlist("/Rock/Song.m3u"), "http://localhost/Rock/Song.mp3\r\n");
    // No Only.mp3 exists, so the .ogg of the same name is used; nothing.m3u has neither and still
    // gets 200 with an empty body, as does a path through .., although a.mp3 exists.
    EXPECT_EQ(Playlist("/Rock/Only.m3u"), "http://localhost/Rock/Only.ogg\r\n");
    EXPECT_EQ(Playlist("/Rock/nothing.m3u"), "");
    EXPECT_EQ(Playlist("/Rock/../Rock/a.m3u"), "");
}

TEST_F(PlaylistTest, FolderHoldsItsOwnSongsOnly) {
    Start();
    // Only files directly in Rock, without the m3u files, the picture or Live/inner.mp3; the order
    // a, b, Only, Song shows that uppercase names do not sort ahead of lowercase ones.
    EXPECT_EQ(Playlist("/Rock.m3u"),
              "http://localhost/Rock/a.mp3\r\nhttp://localhost/Rock/b.ogg\r\n"
              "http://localhost/Rock/Only.ogg\r\nhttp://localhost/Rock/Song.MP3\r\n");
}

TEST_F(PlaylistTest, TopFolderTakesEveryRoot) {
    Start();
    // The extra root's c.mp3 comes first under its marker prefix, then the first root's top.mp3;
    // the empty Jazz folder adds nothing.
    EXPECT_EQ(Playlist("/.m3u"), "http://localhost/!!!QVR0/c.mp3\r\nhttp://localhost/top.mp3\r\n");
}

TEST_F(PlaylistTest, StoredPlaylistIsRewrittenToAbsoluteUrls) {
    Start();
    EXPECT_EQ(Playlist("/Rock/mix.m3u"),
              "#EXTM3U\r\n#EXTINF:123,X\r\nhttp://localhost/Rock/a.mp3\r\n"
              "http://localhost/Rock/b.ogg\r\nhttp://radio.example/stream.mp3\r\n"
              "http://localhost/\r\n");
}

TEST_F(PlaylistTest, AccessLoginPutsTheAccountIntoEveryUrl) {
    Ini.Set("admin", "RequirePW", "1")
        .Set("Admin", "AccessUser", "u")
        .Set("Admin", "AccessPW", "p");
    Start();
    // The account then appears as user:password before the host.
    EXPECT_EQ(Playlist("/Rock/Only.m3u", BasicLine("u", "p")),
              "http://u:p@localhost/Rock/Only.ogg\r\n");
    // The supervisor's login puts the access account there too.
    EXPECT_EQ(Playlist("/Rock/Only.m3u", SupervisorLine()),
              "http://u:p@localhost/Rock/Only.ogg\r\n");
}

TEST_F(PlaylistTest, BadRootMarkerEndsTheRequest) {
    Start();
    // An unknown root marker gets no bytes back at all, not even a status line.
    EXPECT_EQ(Get("/!!!QVR5/x.m3u"), "");
}

}  // namespace
