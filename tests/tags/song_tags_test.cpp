/*
 * Tests reading the 128-byte ID3v1 trailer of song files into a record of the form
 * |title|artist|album|year|comment|genre. It also covers the cleaning of each field and the
 * filling of a title pattern from such a record. Trailers are built from fixed-width fields, so
 * each case controls every byte. A fixture makes a temporary folder per test and removes it
 * afterwards; Make writes a file there and returns its path.
 */
#include "search/tags/song_tags.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/settings.h"

namespace {

namespace fs = std::filesystem;

// A 30-byte field: the text, then the filler up to the width.
std::string Field(const std::string& text, std::size_t width, char fill = '\0') {
    // Longer text is cut and shorter text padded with fill, so every field has exactly width
    // bytes.
    std::string f = text.substr(0, width);
    f.resize(width, fill);
    return f;
}

std::string Trailer(const std::string& title, const std::string& artist, const std::string& album,
                    const std::string& year, const std::string& comment, char genre,
                    const std::string& magic = "TAG") {
    // Three marker bytes, 30 + 30 + 30 + 4 + 30 field bytes and one genre byte make 128. A
    // different magic lets a case write a marker that must not be accepted.
    return magic + Field(title, 30) + Field(artist, 30) + Field(album, 30) + Field(year, 4) +
           Field(comment, 30) + std::string(1, genre);
}

class SongTagsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qv_tags_XXXXXX").string();
        // ASSERT in SetUp stops the test before any file is written when no folder can be made.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir_ = tmpl;
    }
    void TearDown() override {
        // The error_code form keeps TearDown from throwing if removal fails.
        std::error_code ec;
        fs::remove_all(Dir_, ec);
    }
    std::string Make(const std::string& name, const std::string& bytes) {
        const fs::path p = Dir_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    fs::path Dir_;
};

TEST_F(SongTagsTest, ReadsTheTrailerOfSongFiles) {
    const std::string audio(1000, '\xFF');
    const std::string full = Trailer(std::string(30, 'T'), std::string(30, 'A'),
                                     std::string(30, 'B'), "2001", std::string(30, 'C'), 'A');
    struct Case {
        std::string name;
        std::string bytes;
        std::string record;
    };
    // Fields that fill all 30 bytes are kept whole, and the genre byte goes into the record as
    // that byte. A genre of 0 gives an empty last field, and a file of exactly 128 bytes is read.
    // The marker must be upper-case TAG, a file shorter than 128 bytes gives an empty record, and
    // the name's ending is compared without case.
    const std::vector<Case> cases = {
        {"full.mp3", audio + full,
         "|" + std::string(30, 'T') + "|" + std::string(30, 'A') + "|" + std::string(30, 'B') +
             "|2001|" + std::string(30, 'C') + "|A"},
        {"short.mp3", audio + Trailer("Title", "Artist", "Album", "1999", "Nice", 'A'),
         "|Title|Artist|Album|1999|Nice|A"},
        {"Song.Mp3", audio + Trailer("T", "", "", "", "", 65), "|T|||||A"},
        {"exact.mp3", Trailer("Only", "tag", "", "", "", 0), "|Only|tag||||"},  // 128 bytes
        {"untagged.mp3", audio, ""},
        {"lower.mp3", audio + Trailer("T", "A", "B", "", "", 'x', "tag"), ""},
        {"small.mp3", std::string(100, 'x'), ""},
        {"tiny.mp3", "TAG", ""},
        {"empty.mp3", "", ""},
        {"song.ogg", audio + full, ""},  // only names ending in mp3 are read
        {"notag_mp3", audio + Trailer("T", "", "", "", "", 'Z'), "|T|||||Z"},  // no dot needed
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadSongInfo(Make(c.name, c.bytes)), c.record) << c.name;
    }
}

TEST_F(SongTagsTest, CleansEachField) {
    struct Case {
        std::string title;  // the raw 30 bytes
        char genre;
        std::string record;
    };
    // NUL bytes are dropped even inside a field, bytes up to 32 are trimmed from the ends, and
    // bytes above 127 are kept. A genre byte of 32 or below gives an empty genre, while 33 and
    // 0xFF are kept as they are.
    const std::vector<Case> cases = {
        {Field("ABC", 30), 0, "|ABC|||||"},
        {Field(std::string("AB\0CD", 5), 30), 0, "|ABCD|||||"},  // a NUL does not end the field
        {std::string(30, ' '), 0, "||||||"},
        {Field("  padded  ", 30, ' '), 0, "|padded|||||"},
        {Field("\x01\x0F"
               "X\x10Y",
               30),
         0, "|X\x10Y|||||"},                      // 16 stays inside
        {Field("\x10Z\x1F", 30), 17, "|Z|||||"},  // up to 32 trimmed at the ends
        {Field("caf\xE9", 30), 32, "|caf\xE9|||||"},
        {Field("x", 30), 33, "|x|||||!"},
        {Field("x", 30), static_cast<char>(0xFF), "|x|||||\xFF"},
    };
    for (const auto& c : cases) {
        // The title's 30 bytes, 94 zero bytes for artist, album, year and comment (30 + 30 + 4 +
        // 30) and the genre byte make 128.
        const std::string trailer =
            "TAG" + c.title + std::string(94, '\0') + std::string(1, c.genre);
        ASSERT_EQ(trailer.size(), kId3v1Size);
        EXPECT_EQ(SongRecordFromTrailer(trailer), c.record) << c.record;
    }
}

TEST_F(SongTagsTest, FindsTheFileWhateverItsCaseAndFollowsTheSetting) {
    // The file is written with an upper-case extension and asked for in lower case, so the lookup
    // must ignore case.
    Make("Loud.MP3", std::string(200, '\0') + Trailer("Hi", "", "", "", "", 'B'));
    const std::string askedFor = (Dir_ / "loud.mp3").string();
    TSettings settings;
    EXPECT_EQ(ReadSongInfo(settings, askedFor), "");  // the setting is off by default
    settings.ID3v1 = true;
    EXPECT_EQ(ReadSongInfo(settings, askedFor), "|Hi|||||B");
    // A missing file and a folder whose name ends in .mp3 both give an empty record.
    EXPECT_EQ(ReadSongInfo((Dir_ / "gone.mp3").string()), "");
    fs::create_directories(Dir_ / "folder.mp3");
    EXPECT_EQ(ReadSongInfo((Dir_ / "folder.mp3").string()), "");
}

// With base b, %2 is field b (the file name when that is empty), %1 is field b+1, and %3 to %6 are
// fields b+2 to b+5. %7 is the file name, %8 the folder, %s or %S the size, and %9 the second
// dot-separated part of the file name. %10 is read as %1 followed by 0.
TEST(FormatSongTitle, FillsThePattern) {
    struct Case {
        std::string pattern;
        int base;
        std::string line;
        std::string fileName;
        std::string title;
    };
    // With base 3 the tag fields start after name, size and folder, so field 3 is T.
    const std::string indexLine = "song.mp3|3.2 MB|x|T|A|B|2001|C|G";
    const std::vector<Case> cases = {
        {"%2 - %1 - %3 (%s)", 1, "|T|A|B|2001|C|G", "song.mp3", "T - A - B (3.2 MB)"},
        {"%2 - %1 - %3 (%s)", 3, indexLine, "song.mp3", "T - A - B (3.2 MB)"},
        // Untagged: the file name, and two separators with nothing between.
        {"%2 - %1 - %3 (%s)", 3, "song.mp3|3.2 MB|x", "song.mp3", "song.mp3 -  -  (3.2 MB)"},
        {"%2 - %1 - %3 (%s)", 1, "", "song.mp3", "song.mp3 -  -  (3.2 MB)"},
        {"%4/%5/%6/%7/%8", 3, indexLine, "song.mp3", "2001/C/G/song.mp3//Rock"},
        {"%S|%s", 1, "", "a", "3.2 MB|3.2 MB"},
        {"%9", 1, "", "01.Intro.mp3", "Intro"},
        {"%9", 1, "", "song.mp3", "mp3"},
        {"[%9]", 1, "", "noext", "[]"},
        {"%1%1 %10 %01", 1, "|T|A", "f", "AA A0 %01"},
        {"plain", 1, "|T|A", "f", "plain"},
        // A value holding a later placeholder has it filled by the later step.
        {"%2", 1, "|see %7", "f.mp3", "see f.mp3"},
        // A replacement holding its own placeholder leaves the text unchanged.
        {"%2", 1, "|x%2y", "f.mp3", "%2"},
        // A size text holding "%s" is inserted once.
        {"%s", 1, "", "f", "%s KB"},
    };
    for (const auto& c : cases) {
        const std::string size = c.pattern == "%s" ? "%s KB" : "3.2 MB";
        EXPECT_EQ(FormatSongTitle(c.pattern, c.base, c.line, c.fileName, "/Rock", size), c.title)
            << c.pattern << " / " << c.line;
    }
}

}  // namespace
