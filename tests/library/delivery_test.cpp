/*
 * Checks IcyName, which gives a song's stream title. With ID3v1 off or an empty record it is the
 * bare file name; otherwise it is the tag text from the record, formed by the ID3Tag pattern. CR,
 * LF and DEL bytes are dropped in both cases.
 */
#include "library/delivery.h"

#include <gtest/gtest.h>

namespace {

TEST(IcyName, NameOrTitleWithoutControlBytes) {
    TAppState state;
    const std::string record = "|Title|Artist|Album|2001||";
    struct TCase {
        bool Titles;
        const char* File;
        std::string Record;
        const char* Expected;
    };
    const TCase cases[] = {
        {false, "/music/Rock/b.mp3", record, "b.mp3"},
        {true, "/music/Rock/b.mp3", "", "b.mp3"},
        {true, "/music/Rock/b.mp3", record, "Title - Artist - Album (0.0 KB)"},
        // Linux names may hold CR and LF, which would end the header line early.
        {false, "/music/a\rb\nc\x7f.mp3", "", "abc.mp3"},
        {true, "/music/x.mp3", "|Ti\r\ntle|||||", "Title -  -  (0.0 KB)"},
    };
    for (const auto& c : cases) {
        state.Settings.ID3v1 = c.Titles;
        EXPECT_EQ(IcyName(state, "/Rock/b.mp3", c.File, c.Record, 10), c.Expected) << c.File;
    }
}

TEST(IcyName, FolderTextIsTheRequestFolder) {
    TAppState state;
    state.Settings.ID3v1 = true;
    state.Settings.ID3Tag = "%8%7";
    // The pattern "%8%7" gives back the whole request path "/Rock/Live/b.mp3", not the
    // "/m/Rock/Live/" folder of the file path, so %8 takes its folder from the request.
    EXPECT_EQ(IcyName(state, "/Rock/Live/b.mp3", "/m/Rock/Live/b.mp3", "|T|||||", 1),
              "/Rock/Live/b.mp3");
}

}  // namespace
