/*
 * Tests how request paths map to files across the roots. MapUrlToFile percent-decodes the path and
 * looks up each existing component whatever its case; a missing tail is joined as given. A first
 * component "!!!QVRn" picks extra root n, while a bare marker means the first root's top folder.
 * Any ".." component gives an empty path, and a malformed or out-of-range marker throws
 * std::runtime_error. FileIsSomewhere, MakeAbsoluteUrl and AbsoluteUrlHost are checked for
 * templates and links.
 */
#include "library/paths/roots.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/app_state.h"
#include "server/my_http_connection.h"

namespace {

namespace fs = std::filesystem;

// Two roots on disk: Music (the first) and More (extra root 0), plus Other
// (extra root 1), with names in mixed case to exercise the lookup.
class RootsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qv_roots_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir_ = tmpl;
        Music_ = Dir_.string() + "/Music";
        // More_ ends in "/" while Music_ does not, so "@EJazz" joins to a single slash and "@M/"
        // supplies its own.
        More_ = Dir_.string() + "/More/";
        Other_ = Dir_.string() + "/Other";
        MakeFile("Music/Rock/My Song.MP3");
        MakeFile("Music/index.htm");
        MakeFile("Music/Rock/page.htm");
        MakeFile("More/Jazz/Take Five.mp3");
        fs::create_directories(Dir_ / "Other");
        State_.Settings.DocDir = Music_;
        State_.Settings.RootList = {More_, Other_};
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(Dir_, ec);
    }
    void MakeFile(const std::string& rel) {
        fs::path p = Dir_ / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }

    fs::path Dir_;
    std::string Music_, More_, Other_;
    TAppState State_;
};

TEST_F(RootsTest, MapsUrlAndLibraryPaths) {
    struct Case {
        std::string path;
        std::string file;  // with "@M", "@E" standing for the first and extra root 0
    };
    const std::vector<Case> cases = {
        {"/Rock/My%20Song.mp3", "@M/Rock/My Song.MP3"},  // found whatever the case
        {"/Rock/My Song.mp3", "@M/Rock/My Song.MP3"},    // a library path maps alike
        {"/rock/my%20song.mp3", "@M/Rock/My Song.MP3"},
        {"/", "@M/"},
        {"/ROCK/", "@M/Rock/"},
        {"/Rock/missing.mp3", "@M/Rock/missing.mp3"},  // nothing there: as joined
        {"/!!!QVR0/Jazz/Take%20Five.mp3", "@EJazz/Take Five.mp3"},
        {"/!!!QVR0/jazz/", "@EJazz/"},
        {"/!!!QVR0/", "@M/"},  // a bare marker names the first root's top folder
        {"/!!!QVR0", "@M/"},
        {"/!!!QVR1/x", "@O/x"},
        {"/Rock/../../etc/", ""},
        {"/..", ""},
        {"..", ""},
        {"/!!!QVR0/../x", ""},
        {"/Rock/..x/a", "@M/Rock/..x/a"},  // only a whole ".." component counts
    };
    for (const auto& c : cases) {
        std::string want = c.file;
        // Prefix substitution turns the short forms into the real root paths before comparing.
        if (want.rfind("@M", 0) == 0) want = Music_ + want.substr(2);
        if (want.rfind("@E", 0) == 0) want = More_ + want.substr(2);
        if (want.rfind("@O", 0) == 0) want = Other_ + want.substr(2);
        EXPECT_EQ(MapUrlToFile(State_, c.path), want) << c.path;
    }
}

TEST_F(RootsTest, BadRootMarkersThrow) {
    // These cover marker numbers past the last extra root (2, 7) or negative, non-digit, signed,
    // empty, trailing-letter and encoded-space markers, and a marker that is not the first
    // component.
    for (const char* path :
         {"/!!!QVR7/x.mp3", "/!!!QVR2/x.mp3", "/!!!QVR-1/x.mp3", "/!!!QVRx/y/z.mp3",
          "/!!!QVR/y.mp3", "/!!!QVR1a/y.mp3", "/a/!!!QVR0/b.mp3", "/abcdefgh/!!!QVR0/b.mp3",
          "/!!!QVR+1/x", "/!!!QVR%201/x"}) {
        EXPECT_THROW(MapUrlToFile(State_, path), std::runtime_error) << path;
    }
}

TEST_F(RootsTest, EmptyFirstRootMapsToNothing) {
    // With no first root, paths on it and the bare marker map to an empty string, but marked paths
    // of the extra roots still resolve.
    State_.Settings.DocDir.clear();
    for (const char* path : {"/", "/Rock/My%20Song.mp3", "/!!!QVR0/", "index.htm"}) {
        EXPECT_EQ(MapUrlToFile(State_, path), "") << path;
    }
    // The extra roots still map.
    EXPECT_EQ(MapUrlToFile(State_, "/!!!QVR0/Jazz/"), More_ + "Jazz/");
}

TEST_F(RootsTest, FileIsSomewhere) {
    struct Case {
        std::string path;
        bool found;
    };
    // A template is found in the requested folder, or failing that in the first root's top folder,
    // even below folders that do not exist, as in /Jazz/Deep.
    const std::vector<Case> cases = {
        {"/Rock/page.htm", true},        // in its own folder
        {"/Rock/index.htm", true},       // only in the first root's top folder
        {"/Jazz/Deep/INDEX.HTM", true},  // whatever the case
        {"/Rock/none.htm", false},         {"/Rock/", false},  // a folder is no template
        {"/!!!QVR0/Jazz/index.htm", true},
    };
    for (const auto& c : cases) EXPECT_EQ(FileIsSomewhere(State_, c.path), c.found) << c.path;

    State_.Settings.DocDir.clear();
    // Without a first root there is no top folder to fall back to, so nothing is found.
    EXPECT_FALSE(FileIsSomewhere(State_, "/index.htm"));
}

TEST(AbsoluteUrl, HostAndCredentials) {
    struct Case {
        std::string host, path, user, password, url;
    };
    // The path is percent-encoded (space, &, #), and "user:password@" goes before the host only
    // when a user is set. The ':' and '@' inside the password are not encoded.
    const std::vector<Case> cases = {
        {"example.org:8080", "/Rock/My Song.mp3", "", "",
         "http://example.org:8080/Rock/My%20Song.mp3"},
        {"h", "/Rock/My Song.mp3", "ann", "p@ss:w", "http://ann:p@ss:w@h/Rock/My%20Song.mp3"},
        {"h/", "/a.mp3", "", "", "http://h/a.mp3"},  // one "/" at the seam
        {"h", "a.mp3", "", "", "http://h/a.mp3"},
        {"", "/a.mp3", "", "", "http:///a.mp3"},
        {"h", "/A & B/x#1.mp3", "", "secret", "http://h/A%20%26%20B/x%231.mp3"},  // no user
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeAbsoluteUrl(c.host, c.path, c.user, c.password), c.url) << c.url;
    }
}

TEST(AbsoluteUrl, HostFallsBackToTheLocalEnd) {
    EXPECT_EQ(AbsoluteUrlHost("music.lan", "10.0.0.2", 8000), "music.lan");
    // With no host given, the local address and port are used instead.
    EXPECT_EQ(AbsoluteUrlHost("", "10.0.0.2", 8000), "10.0.0.2:8000");
    // With no address either, the host is empty and no port is added.
    EXPECT_EQ(AbsoluteUrlHost("", "", 0), "");
}

TEST(AbsoluteUrl, ReadsTheConnectionsAccount) {
    TAppState state;
    state.RequestHost = "music.lan";
    auto connection = std::make_shared<TMyHttpConnection>();
    // The host comes from the state's RequestHost and the account from the connection, which
    // starts with no user, so no credentials appear.
    EXPECT_EQ(MakeAbsoluteUrl(state, "/a b.mp3", *connection), "http://music.lan/a%20b.mp3");
    connection->AuthUser = "guest";
    connection->AuthPassword = "pw";
    EXPECT_EQ(MakeAbsoluteUrl(state, "/a b.mp3", *connection),
              "http://guest:pw@music.lan/a%20b.mp3");
}

}  // namespace
