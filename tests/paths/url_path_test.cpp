/*
 * Tests the escaping between library paths and URL paths, and the three-letter type check.
 * UrlEncodePath writes a fixed set of characters as lower-case percent sequences. UrlDecodePath
 * restores only those sequences and turns "+" into a space, in one left-to-right pass.
 */
#include "library/paths/url_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RoundTrip {
    std::string library;
    std::string url;
};

// Each pair must hold both ways, so every character escaped here is one the decoder restores.
TEST(UrlPath, EncodesAndDecodesBothWays) {
    const std::vector<RoundTrip> cases = {
        {"/A & B/x#1.mp3", "/A%20%26%20B/x%231.mp3"},
        {"/Rock/My Song.mp3", "/Rock/My%20Song.mp3"},
        {"/~?=;><", "/%7e%3f%3d%3b%3e%3c"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlEncodePath(c.library), c.url) << c.library;
        EXPECT_EQ(UrlDecodePath(c.url), c.library) << c.url;
    }
}

TEST(UrlPath, EncodingLeavesOtherBytesAlone) {
    // "%", "+", the double quote, the backslash and bytes above 127 pass unchanged.
    const std::string odd = "/50%+\"a\\b\xC3\xA9";
    EXPECT_EQ(UrlEncodePath(odd), odd);
}

TEST(UrlPath, DecodingTable) {
    struct Case {
        std::string url;
        std::string library;
    };
    const std::vector<Case> cases = {
        {"/A+B", "/A B"},
        {"/%7E", "/%7E"},  // upper-case sequences are not decoded
        {"/%3F%3D%20", "/%3F%3D "},
        {"/%25/%2F/%C3%A9", "/%25/%2F/%C3%A9"},
        {"/%7e%26%3b", "/~&;"},
        {"/a%2520b", "/a%2520b"},  // a decoded "%25" never joins the next digits
    };
    for (const auto& c : cases) EXPECT_EQ(UrlDecodePath(c.url), c.library) << c.url;
}

// A decoded string keeps no sequence the decoder would change, so a second pass does nothing. In
// "/%2%200" the broken "%2" stays and the "%20" after it still decodes.
TEST(UrlPath, DecodingTwiceChangesNothing) {
    for (const char* url : {"/A%20%26%20B/x%231.mp3", "/a+b%7e", "/%2%200"}) {
        const std::string once = UrlDecodePath(url);
        EXPECT_EQ(UrlDecodePath(once), once) << url;
    }
}

// Matching upper-cases the name's last three characters and looks for them in the list as written.
// So "xg;m" hits "G;M" across a separator, and a lower-case list never matches.
TEST(UrlPath, TypeTest) {
    struct Case {
        std::string name;
        std::string list;
        bool accepted;
    };
    const std::vector<Case> cases =
        {
            {"song.mp3", "MP3;OGG", true},
            {"SONG.MP3", "MP3;OGG", true},
            {"mp3", "MP3;OGG", true},
            {"song.wav", "MP3;OGG", false},
            {"song.mp3", "mp3;ogg", false},  // the list is matched as written
            {"track.flac", "FLAC", true},    // by its last three letters
            {"track.lac", "FLAC", true},
            {"xg;m", "MP3;OGG;M3U", true},  // three characters spanning a ";"
            {"songmp3", "MP3", true},       // no dot needed
            {"a.m3u", "MP3;OGG;M3U", true},
            {"a.ogg", "", false},
        };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOfType(c.name, c.list), c.accepted) << c.name << " in " << c.list;
    }
}

}  // namespace
