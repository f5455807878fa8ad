/*
 * Tests the demo library generator and the demo settings writer by reading back what they put on
 * disk. MakeMp3Frames output is checked by WalkFrames, which steps header to header by each
 * frame's announced length. MakeId3v1Tag output is checked field by field at fixed offsets.
 * CreateDemoLibrary and WriteDemoSettingsIfMissing are run against a fresh TTempDir that each
 * fixture owns, so every test starts from an empty folder and leaves nothing behind.
 */
#include "tools/demo_library/demo_library.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tools/demo_library/mp3_frames.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed with everything in it afterwards.
class TTempDir {
  public:
    // mkdtemp replaces the XXXXXX in place and creates the folder, so the pattern string becomes
    // the folder's path; a failure throws and the test errors before it runs.
    TTempDir() {
        std::string pattern = (fs::temp_directory_path() / "qv-demo-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        Path_ = pattern;
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    // Errors are swallowed because a destructor must not throw, and a folder that is already gone
    // is not a test failure.
    ~TTempDir() {
        std::error_code ignored;
        fs::remove_all(Path_, ignored);
    }
    const fs::path& Path() const { return Path_; }

  private:
    fs::path Path_;
};

// Reads the whole file as bytes; a missing file gives an empty string rather than an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Goes through unsigned char so bytes at 0x80 and above come out as 128 to 255, not as negative
// values.
unsigned Byte(const std::string& data, std::size_t at) {
    return static_cast<unsigned char>(data[at]);
}

// The MPEG-1 Layer III bit rates in kbit/s by header index; 0 marks the two
// values a frame must not carry.
constexpr unsigned kLayer3BitRates[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                          112, 128, 160, 192, 224, 256, 320, 0};

// Bytes stops at the first frame that failed, or at the end of the data when all frames passed, so
// comparing it with the size shows a cut last frame.
struct TFrameWalk {
    std::size_t Frames = 0;
    std::size_t Bytes = 0;  // where the walk stopped
    std::string Error;      // empty when every frame was well formed
};

// Steps from header to header by the length each header announces, checking
// what a decoder needs: sync, MPEG-1 Layer III at 44.1 kHz, and main data that
// starts in the frame itself and fits into it.
TFrameWalk WalkFrames(const std::string& audio) {
    // Returns with Error set at the first bad frame; Frames then counts only the good frames
    // before it.
    TFrameWalk walk;
    while (walk.Bytes < audio.size()) {
        std::size_t at = walk.Bytes;
        // Returns a copy of walk with the message and the index of the failing frame, leaving
        // Bytes at that frame's first byte.
        auto fail = [&](const std::string& what) {
            walk.Error = what + " in frame " + std::to_string(walk.Frames);
            return walk;
        };
        // Four bytes are needed before any header field can be read.
        if (audio.size() - at < 4) return fail("truncated header");
        if (Byte(audio, at) != 0xFF || (Byte(audio, at + 1) & 0xE0) != 0xE0) {
            return fail("no sync word");
        }
        if ((Byte(audio, at + 1) & 0x18) != 0x18) return fail("not MPEG-1");
        if ((Byte(audio, at + 1) & 0x06) != 0x02) return fail("not Layer III");
        if ((Byte(audio, at + 2) & 0x0C) != 0x00) return fail("not 44.1 kHz");
        unsigned bitRate = kLayer3BitRates[Byte(audio, at + 2) >> 4];
        if (bitRate == 0) return fail("bad bit rate");
        bool padded = (Byte(audio, at + 2) & 0x02) != 0;
        bool mono = (Byte(audio, at + 3) >> 6) == 3;
        bool crc = (Byte(audio, at + 1) & 0x01) == 0;
        // Example: 128 kbit/s gives 144 * 128000 / 44100 = 417 bytes after integer division, and
        // 418 with the padding bit. Even at the lowest rate of 32 kbit/s a frame is 104 bytes, so
        // the side info read below always lies inside a frame that passed the next check.
        std::size_t length = 144 * bitRate * 1000 / 44100 + (padded ? 1 : 0);
        if (audio.size() - at < length) return fail("truncated frame");

        // Side info follows the 4 byte header, plus 2 bytes when the protection bit is clear and a
        // CRC sits in between.
        std::size_t sideInfo = at + 4 + (crc ? 2 : 0);
        std::size_t sideInfoBytes = mono ? 17 : 32;
        // main_data_begin is 9 bits: the whole first side-info byte and the top bit of the second.
        unsigned mainDataBegin = Byte(audio, sideInfo) << 1 | Byte(audio, sideInfo + 1) >> 7;
        // A nonzero value points back into earlier frames, which the first frame does not have.
        if (mainDataBegin != 0 && walk.Frames == 0) return fail("main data before the first");
        // part2_3_length is the first field of each granule's side info.
        std::size_t firstGranuleBit = mono ? 18 : 20;
        std::size_t granuleBits = 59;
        std::size_t mainDataBits = 0;
        std::size_t granules = mono ? 2 : 4;
        // Sums part2_3_length over both granules of each channel (2 for mono, 4 for stereo), each
        // field 59 bits after the previous one.
        for (std::size_t g = 0; g < granules; ++g) {
            std::size_t bit = sideInfo * 8 + firstGranuleBit + g * granuleBits;
            unsigned part23 = 0;
            for (std::size_t b = 0; b < 12; ++b, ++bit) {
                // Reads one bit at a time, most significant first, so a field may straddle a byte
                // boundary.
                part23 = part23 << 1 | ((Byte(audio, bit / 8) >> (7 - bit % 8)) & 1u);
            }
            mainDataBits += part23;
        }
        // Example: a 417 byte stereo frame without CRC has (417 - 4 - 32) * 8 = 3048 bits for main
        // data.
        std::size_t room = (length - (sideInfo - at) - sideInfoBytes) * 8;
        // Only checked when the main data starts in this frame; otherwise part of it lives in
        // earlier frames.
        if (mainDataBegin == 0 && mainDataBits > room) return fail("main data overflows");
        ++walk.Frames;
        walk.Bytes += length;
    }
    return walk;
}

}  // namespace

// ---- MP3 frames ----

class Mp3FramesTest : public testing::TestWithParam<double> {};

TEST_P(Mp3FramesTest, FramesAreWellFormedAndLastAsLongAsAsked) {
    // The allowed error is one frame of 1152 samples, about 26 ms, because the duration is rounded
    // to whole frames.
    double seconds = GetParam();
    std::string audio = MakeMp3Frames(seconds);
    TFrameWalk walk = WalkFrames(audio);
    // The error text names the first bad frame, so a failure shows where the stream broke.
    EXPECT_EQ(walk.Error, "");
    EXPECT_EQ(walk.Bytes, audio.size()) << "the last frame is cut";
    // Each MPEG-1 Layer III frame holds 1152 samples; at 44100 samples per second that is about
    // 26.1 ms.
    double lasts = static_cast<double>(walk.Frames) * 1152 / 44100;
    EXPECT_NEAR(lasts, seconds, 1152.0 / 44100);
}

// 0.1 s covers only about 3.8 frames, so it checks rounding on a very short stream.
INSTANTIATE_TEST_SUITE_P(Durations, Mp3FramesTest, testing::Values(0.1, 1.0, 2.5, 4.0, 10.0));

TEST(Mp3Frames, KeepTheNominalBitRateThroughPadding) {
    // At 128 kbit/s a frame averages 144 * 128000 / 44100, about 417.96 bytes. Padding some frames
    // to 418 keeps size * 8 / bit rate within 0.01 s of the real length over 10 s.
    std::string audio = MakeMp3Frames(10.0);
    TFrameWalk walk = WalkFrames(audio);
    ASSERT_EQ(walk.Error, "");
    double seconds = static_cast<double>(walk.Frames) * 1152 / 44100;
    // Reads the bit rate index of the first frame; the check assumes every frame carries the same
    // rate.
    unsigned bitRate = kLayer3BitRates[Byte(audio, 2) >> 4] * 1000;
    // Players estimate the length of a constant-rate file from its size.
    EXPECT_NEAR(static_cast<double>(audio.size()) * 8 / bitRate, seconds, 0.01);
}

TEST(Mp3Frames, NoDurationStillGivesOneFrame) {
    // Zero and negative durations must both give a stream of one playable frame, not an empty one.
    for (double seconds : {0.0, -1.0}) {
        TFrameWalk walk = WalkFrames(MakeMp3Frames(seconds));
        EXPECT_EQ(walk.Error, "");
        EXPECT_EQ(walk.Frames, 1u) << seconds;
    }
}

TEST(Mp3Frames, CarrySound) {
    // Silent frames would have no main data at all.
    std::string audio = MakeMp3Frames(1.0);
    // Takes the 12 bits starting at bit 50 of the frame, where WalkFrames finds the first
    // part2_3_length of a mono frame without a CRC.
    std::size_t firstPart23 = (Byte(audio, 6) & 0x3F) << 6 | Byte(audio, 7) >> 2;
    EXPECT_GT(firstPart23, 0u);
}

// ---- ID3v1 trailer ----

struct TTagCase {
    // Used as the test name suffix by the name generator below.
    const char* Name;
    std::string Title, Artist, Album, Year, Comment;
    unsigned char Genre;
    // The values expected back after cutting: Title, Year and Comment are cut to their field
    // widths, and Artist and Album are cut by the test itself.
    std::string WantTitle, WantYear, WantComment;
};

class Id3v1TagTest : public testing::TestWithParam<TTagCase> {};

TEST_P(Id3v1TagTest, FieldsSitAtTheirOffsets) {
    const TTagCase& c = GetParam();
    std::string tag = MakeId3v1Tag(c.Title, c.Artist, c.Album, c.Year, c.Comment, c.Genre);
    // An ID3v1 tag is always 128 bytes: "TAG", 30 title, 30 artist, 30 album, 4 year, 30 comment,
    // 1 genre.
    ASSERT_EQ(tag.size(), 128u);
    // Fields shorter than their width are expected to be filled with NUL bytes, not spaces.
    auto padded = [](std::string text, std::size_t width) {
        text.resize(width, '\0');
        return text;
    };
    EXPECT_EQ(tag.substr(0, 3), "TAG");
    EXPECT_EQ(tag.substr(3, 30), padded(c.WantTitle, 30));
    EXPECT_EQ(tag.substr(33, 30), padded(c.Artist.substr(0, 30), 30));
    EXPECT_EQ(tag.substr(63, 30), padded(c.Album.substr(0, 30), 30));
    EXPECT_EQ(tag.substr(93, 4), padded(c.WantYear, 4));
    // The comment keeps all 30 bytes, so there is no separate track number byte.
    EXPECT_EQ(tag.substr(97, 30), padded(c.WantComment, 30));
    EXPECT_EQ(Byte(tag, 127), c.Genre);
}

// 40 characters, longer than any 30 byte field, so every field must be cut.
const std::string k40 = "0123456789012345678901234567890123456789";

INSTANTIATE_TEST_SUITE_P(Cases, Id3v1TagTest,
                         testing::Values(TTagCase{"Short", "Sunrise", "Band", "Album", "2026", "Hi",
                                                  12, "Sunrise", "2026", "Hi"},
                                         TTagCase{"CutToWidth", k40, k40, k40, "202612", k40, 255,
                                                  k40.substr(0, 30), "2026", k40.substr(0, 30)},
                                         TTagCase{"ExactWidth", k40.substr(0, 30), "", "", "",
                                                  k40.substr(0, 30), 0, k40.substr(0, 30), "",
                                                  k40.substr(0, 30)},
                                         TTagCase{"Empty", "", "", "", "", "", 0, "", "", ""}),
                         [](const testing::TestParamInfo<TTagCase>& tagCase) {
                             return std::string(tagCase.param.Name);
                         });

// ---- Demo library ----

class DemoLibraryTest : public testing::Test {
  protected:
    // The fixture does not create this subfolder, so CreateDemoLibrary must create it.
    fs::path Library() const { return Dir.Path() / "demo-library"; }

    // Only regular files are listed, and they are sorted so they can be compared with a sorted
    // expected list whatever the walk order.
    std::vector<fs::path> FilesOfLibrary() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(Library())) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    TTempDir Dir;
};

// Comparing the full lists proves both that nothing written is left out of the result and that
// nothing is reported that is not on disk.
TEST_F(DemoLibraryTest, ReturnsEveryFileItWroteRelativeToTheTop) {
    std::vector<std::string> created = CreateDemoLibrary(Library().string());
    std::vector<fs::path> expected;
    for (const auto& relative : created) {
        EXPECT_FALSE(relative.starts_with("/")) << relative;
        expected.push_back(Library() / relative);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, FilesOfLibrary());
}

TEST_F(DemoLibraryTest, HasFoldersOfSongsAndSongsAtTheTop) {
    CreateDemoLibrary(Library().string());
    std::map<std::string, int> songsPerFolder;
    for (const auto& file : FilesOfLibrary()) {
        if (file.extension() != ".mp3") continue;
        // Songs at the top get the key ".", the relative path of the library to itself.
        fs::path folder = fs::relative(file.parent_path(), Library());
        ++songsPerFolder[folder.string()];
    }
    EXPECT_GE(songsPerFolder["."], 1) << "no song at the top";
    songsPerFolder.erase(".");
    // At least two subfolders besides the top, each holding between two and four songs.
    EXPECT_GE(songsPerFolder.size(), 2u);
    for (const auto& [folder, songs] : songsPerFolder) {
        EXPECT_GE(songs, 2) << folder;
        EXPECT_LE(songs, 4) << folder;
    }
}

TEST_F(DemoLibraryTest, SongsAreFramesWithATagExceptOne) {
    CreateDemoLibrary(Library().string());
    int untagged = 0;
    bool blankInName = false;
    bool ampersandInName = false;
    for (const auto& file : FilesOfLibrary()) {
        if (file.extension() != ".mp3") continue;
        std::string name = file.filename().string();
        // The names must include a blank and an ampersand somewhere, so that callers that build
        // URLs from them meet characters they must escape.
        blankInName |= name.find(' ') != std::string::npos;
        ampersandInName |= name.find('&') != std::string::npos;

        std::string content = ReadFile(file);
        // More than 128 bytes, so cutting off the last 128 still leaves audio.
        ASSERT_GT(content.size(), 128u) << name;
        std::string tag = content.substr(content.size() - 128);
        bool tagged = tag.starts_with("TAG");
        if (tagged) {
            // The 22 bytes of the band name at the artist offset; the rest of that field is not
            // checked.
            EXPECT_EQ(tag.substr(33, 22), "The Quaverly Demo Band") << name;
            EXPECT_EQ(tag.substr(93, 4), "2026") << name;
            // The tag is removed before the walk so its bytes are not read as a frame.
            content.resize(content.size() - 128);
        } else {
            ++untagged;
        }
        TFrameWalk walk = WalkFrames(content);
        EXPECT_EQ(walk.Error, "") << name;
        EXPECT_EQ(walk.Bytes, content.size()) << name;
    }
    // Exactly one song has no trailer, so a reader must cope with a file that has no tag.
    EXPECT_EQ(untagged, 1);
    EXPECT_TRUE(blankInName);
    EXPECT_TRUE(ampersandInName);
}

TEST_F(DemoLibraryTest, AlbumTagNamesTheSongsFolder) {
    CreateDemoLibrary(Library().string());
    for (const auto& file : FilesOfLibrary()) {
        // Songs at the top are skipped because they have no folder name to match.
        if (file.extension() != ".mp3" || file.parent_path() == Library()) continue;
        std::string content = ReadFile(file);
        std::string tag = content.substr(content.size() - 128);
        if (!tag.starts_with("TAG")) continue;
        std::string album = tag.substr(63, 30);
        // The album field ends at its first NUL padding byte.
        album.resize(album.find('\0'));
        EXPECT_EQ(album, file.parent_path().filename().string()) << file;
    }
}

TEST_F(DemoLibraryTest, StoredPlaylistListsExistingSongsFromTheTop) {
    CreateDemoLibrary(Library().string());
    std::string playlist = ReadFile(Library() / "Favourites.m3u");
    // Checked first because the getline loop below cannot see whether the last line was
    // terminated.
    ASSERT_TRUE(playlist.ends_with("\r\n"));
    std::vector<std::string> lines;
    std::istringstream in(playlist);
    for (std::string line; std::getline(in, line, '\n');) {
        ASSERT_TRUE(line.ends_with('\r')) << "line without CR LF: " << line;
        line.pop_back();
        lines.push_back(line);
    }
    // The #EXTM3U header and three song lines.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "#EXTM3U");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // A leading slash marks a path from the library top, so it is joined after dropping the
        // slash.
        ASSERT_TRUE(lines[i].starts_with("/")) << lines[i];
        EXPECT_TRUE(lines[i].ends_with(".mp3")) << lines[i];
        EXPECT_TRUE(fs::is_regular_file(Library() / lines[i].substr(1))) << lines[i];
    }
}

TEST_F(DemoLibraryTest, SecondRunWritesNothing) {
    CreateDemoLibrary(Library().string());
    // Back-dated, so that any rewrite shows even within one clock tick.
    auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    std::map<fs::path, std::string> contents;
    for (const auto& file : FilesOfLibrary()) {
        fs::last_write_time(file, longAgo);
        contents[file] = ReadFile(file);
    }

    // An empty result means the second run reports that it wrote nothing.
    EXPECT_TRUE(CreateDemoLibrary(Library().string()).empty());
    for (const auto& [file, content] : contents) {
        EXPECT_EQ(fs::last_write_time(file), longAgo) << file;
        EXPECT_EQ(ReadFile(file), content) << file;
    }
}

TEST_F(DemoLibraryTest, KeepsTheOwnersChangesAndRestoresOnlyWhatIsMissing) {
    std::vector<std::string> first = CreateDemoLibrary(Library().string());
    ASSERT_GE(first.size(), 2u);
    // The first two files reported: one is overwritten with other content and one is deleted
    // before the second run.
    fs::path changed = Library() / first[0];
    fs::path removed = Library() / first[1];
    WriteFile(changed, "my own recording");
    fs::remove(removed);

    // Only the deleted file is written again; a file that exists counts as the owner's, whatever
    // its content.
    EXPECT_EQ(CreateDemoLibrary(Library().string()), std::vector<std::string>{first[1]});
    EXPECT_EQ(ReadFile(changed), "my own recording");
    EXPECT_TRUE(fs::is_regular_file(removed));
}

TEST_F(DemoLibraryTest, FolderThatCannotBeMadeThrows) {
    // A plain file in the path makes creating a folder below it fail with a system_error.
    WriteFile(Dir.Path() / "plain-file", "x");
    EXPECT_THROW(CreateDemoLibrary((Dir.Path() / "plain-file" / "lib").string()),
                 std::system_error);
}

// ---- Settings ----

class DemoSettingsTest : public testing::Test {
  protected:
    // Ends with a slash, so callers that append the file name to it get a path inside the folder.
    std::string AppDir() const { return Dir.Path().string() + "/"; }
    fs::path Settings() const { return Dir.Path() / "zo3dodaer.ini"; }

    TTempDir Dir;
};

TEST_F(DemoSettingsTest, WritesTheWholeFileWithCrLf) {
    fs::path library = Dir.Path() / "demo-library";
    // True means the file was written; the port number is written as given.
    ASSERT_TRUE(WriteDemoSettingsIfMissing(AppDir(), library.string(), 8123));
    EXPECT_EQ(ReadFile(Settings()),
              "[config]\r\n"
              "ServerName=Quaverly Demo\r\n"
              "RoutePath=" +
                  library.string() +
                  "\r\n"
                  "Port=8123\r\n"
                  "AutoStart=1\r\n"
                  "[Advanced]\r\n"
                  "MusicTypes=MP3;OGG\r\n"
                  "OtherTypes=M3U\r\n"
                  "[DefHTML]\r\n"
                  "ID3v1=1\r\n"
                  "ID3Tag=%2 - %1 - %3 (%s)\r\n");
    // Only the settings file is left behind, no temporary one.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(DemoSettingsTest, RoutePathIsAbsoluteWhateverTheCallerGave) {
    fs::path before = fs::current_path();
    // A relative library path is resolved against the working folder, which is switched to the
    // temp folder for this one call.
    fs::current_path(Dir.Path());
    bool written = WriteDemoSettingsIfMissing(AppDir(), "lib/./demo/", 8080);
    // Restored before any assertion, so a failure cannot leave later tests in the temp folder,
    // which is deleted afterwards.
    fs::current_path(before);
    ASSERT_TRUE(written);
    // The expected path is canonical, so a temp folder reached through a symlink still matches.
    // "." and the trailing slash must be gone from the written value.
    std::string wanted = "RoutePath=" + (fs::canonical(Dir.Path()) / "lib/demo").string() + "\r\n";
    EXPECT_NE(ReadFile(Settings()).find(wanted), std::string::npos) << ReadFile(Settings());
}

class ExistingSettingsTest : public DemoSettingsTest,
                             public testing::WithParamInterface<const char*> {};

// A settings file under any letter case counts as existing: the call returns false, leaves it as
// it is and writes no second file.
TEST_P(ExistingSettingsTest, AreNeitherOverwrittenNorJoinedByAnother) {
    fs::path existing = Dir.Path() / GetParam();
    WriteFile(existing, "[config]\r\nPort=1234\r\n");
    EXPECT_FALSE(WriteDemoSettingsIfMissing(AppDir(), "/music", 8080));
    EXPECT_EQ(ReadFile(existing), "[config]\r\nPort=1234\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Names, ExistingSettingsTest,
                         testing::Values("zo3dodaer.ini", "ZO3DODAER.INI", "Zo3Dodaer.Ini"));

TEST_F(DemoSettingsTest, SecondCallKeepsTheFirstFile) {
    ASSERT_TRUE(WriteDemoSettingsIfMissing(AppDir(), "/music", 8080));
    std::string first = ReadFile(Settings());
    // The second call's different library and port are ignored because the file already exists.
    EXPECT_FALSE(WriteDemoSettingsIfMissing(AppDir(), "/elsewhere", 9090));
    EXPECT_EQ(ReadFile(Settings()), first);
}

TEST_F(DemoSettingsTest, MissingApplicationFolderThrows) {
    // The application folder is not created, so writing into it fails with a system_error.
    EXPECT_THROW(WriteDemoSettingsIfMissing(AppDir() + "missing/", "/music", 8080),
                 std::system_error);
}
