/*
 * Exercises the case-insensitive path lookups against a temporary tree rebuilt for each test.
 * FindPathNoCase re-spells each component to what is on disk. It prefers an exact match, then the
 * first candidate in byte order, and a folder wherever more components follow. It yields nullopt
 * when any component is missing. FileExistsNoCase and FolderExistsNoCase report each kind
 * separately, DataFilePath falls back to the name as given, and StatPath does no case folding.
 */
#include "platform/file_lookup.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FileLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the trailing XXXXXX in place, so the string's own buffer is passed and
        // then read back as the folder name.
        std::string tmpl = (fs::temp_directory_path() / "qv_lookup_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir_ = tmpl;
        Root_ = Dir_.string() + "/";
        MakeFile("Music/Rock/Song.MP3", "0123456789");
        MakeFile("Music/Rock/other.mp3", "");
        MakeFile("Music/Jazz/Blue Note/Take Five.mp3", "x");
        MakeFile("Music/INDEX.HTM", "<html>");
        MakeFile("exact.txt", "e");
        // Two files differing only in case need a case-sensitive file system; they let the table
        // check the exact-match preference.
        MakeFile("EXACT.txt", "E");
        MakeFile("Filelist.TXT", "cache");
        fs::create_directories(Dir_ / "Music/Empty Folder");
        // A file and a folder whose names differ only in case.
        // "MIXED" sorts before "Mixed".
        MakeFile("MIXED", "file");
        MakeFile("Mixed/inner.txt", "in");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(Dir_, ec);
    }

    // Parent folders are created first so one call can place a file at any depth.
    void MakeFile(const std::string& rel, const std::string& bytes) {
        fs::path p = Dir_ / rel;
        fs::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out << bytes;
    }

    fs::path Dir_;
    std::string Root_;  // with a trailing "/"
};

TEST_F(FileLookupTest, FindPathNoCaseTable) {
    struct Case {
        const char* query;                  // relative to the temporary folder
        std::optional<std::string> found;   // relative to the temporary folder
    };
    // Re-spelling keeps the query's shape: a trailing "/" stays, "//" becomes one "/", and "." and
    // ".." are kept literally. A trailing "/" after a file fails, as does a name longer or shorter
    // than any entry. "mixed" takes the file MIXED, but "mixed/" and "mixed/INNER.TXT" need a
    // folder and get Mixed.
    const std::vector<Case> cases = {
        {"Music/Rock/Song.MP3", "Music/Rock/Song.MP3"},
        {"Music/Rock/song.mp3", "Music/Rock/Song.MP3"},
        {"music/rock/SONG.mp3", "Music/Rock/Song.MP3"},
        {"MUSIC/JAZZ/blue note/take five.MP3", "Music/Jazz/Blue Note/Take Five.mp3"},
        {"music/index.htm", "Music/INDEX.HTM"},
        {"music/rock", "Music/Rock"},
        {"music/rock/", "Music/Rock/"},
        {"Music/Rock/", "Music/Rock/"},
        {"music//rock/./song.mp3", "Music/Rock/./Song.MP3"},
        {"music/empty folder", "Music/Empty Folder"},
        // Exact matches are preferred over other spellings.
        {"exact.txt", "exact.txt"},
        {"EXACT.txt", "EXACT.txt"},
        {"Exact.TXT", "EXACT.txt"},  // the first in byte order of the candidates
        // A folder is chosen where the path goes on.
        {"mixed/INNER.TXT", "Mixed/inner.txt"},
        {"Mixed", "Mixed"},
        {"MIXED", "MIXED"},
        {"mixed", "MIXED"},  // the last component may be a file
        {"mixed/", "Mixed/"},
        // ".." stays literal.
        {"music/rock/../jazz", "Music/Rock/../Jazz"},
        {"Music/Rock/../../exact.txt", "Music/Rock/../../exact.txt"},
        // Missing.
        {"Music/Rock/missing.mp3", std::nullopt},
        {"Music/Pop/Song.mp3", std::nullopt},
        {"Music/Rock/Song.MP3/", std::nullopt},
        {"music/rock/song.mp3/x", std::nullopt},
        {"Music/Rock/Song.mp", std::nullopt},
        {"Music/Rock/Song.MP3x", std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<std::string> got = FindPathNoCase(Root_ + c.query);
        std::optional<std::string> want;
        if (c.found) want = Root_ + *c.found;
        EXPECT_EQ(got, want) << c.query;
    }
}

TEST_F(FileLookupTest, RelativePaths) {
    // The working folder is process-wide, so it is saved and put back. Failed EXPECTs do not leave
    // the test, so the restore still runs.
    fs::path saved = fs::current_path();
    fs::current_path(Dir_);
    EXPECT_EQ(FindPathNoCase("music/rock/song.mp3"), std::optional<std::string>("Music/Rock/Song.MP3"));
    EXPECT_EQ(FindPathNoCase("./MUSIC/rock"), std::optional<std::string>("./Music/Rock"));
    EXPECT_EQ(FindPathNoCase("filelist.txt"), std::optional<std::string>("Filelist.TXT"));
    EXPECT_EQ(FindPathNoCase("nothing.txt"), std::nullopt);
    EXPECT_TRUE(FileExistsNoCase("music/rock/song.mp3"));
    // With an empty folder the name is looked up in the working folder. An existing spelling is
    // returned, otherwise the name unchanged.
    EXPECT_EQ(DataFilePath("", "FILELIST.txt"), "Filelist.TXT");
    EXPECT_EQ(DataFilePath("", "IPList.txt"), "IPList.txt");
    fs::current_path(saved);
}

TEST_F(FileLookupTest, EmptyPathIsNotFound) { EXPECT_EQ(FindPathNoCase(""), std::nullopt); }

TEST_F(FileLookupTest, FileAndFolderTests) {
    struct Case {
        const char* query;
        bool file;
        bool folder;
    };
    const std::vector<Case> cases = {
        {"music/rock/song.mp3", true, false},
        {"MUSIC/ROCK", false, true},
        {"music/rock/", false, true},
        {"Music/Empty Folder", false, true},
        {"music/nothing", false, false},
        // A file MIXED and a folder Mixed: each spelling finds both.
        {"Mixed", true, true},
        {"MIXED", true, true},
        {"mixed", true, true},
        {"mixed/", false, true},
        {"", false, true},      // the temporary folder itself
    };
    for (const auto& c : cases) {
        // An empty query stands for the temporary folder itself, without its trailing "/"; Root_
        // alone would test the "/"-ended form.
        std::string path = c.query[0] ? Root_ + c.query : Dir_.string();
        EXPECT_EQ(FileExistsNoCase(path), c.file) << c.query;
        EXPECT_EQ(FolderExistsNoCase(path), c.folder) << c.query;
    }
}

TEST_F(FileLookupTest, DataFilePathBothWays) {
    // DataFilePath returns the on-disk spelling only when a file matches. A folder does not count,
    // so "music" comes back unchanged while "mixed" picks the file MIXED over the folder Mixed.
    EXPECT_EQ(DataFilePath(Root_, "filelist.txt"), Root_ + "Filelist.TXT");
    EXPECT_EQ(DataFilePath(Root_, "Filelist.TXT"), Root_ + "Filelist.TXT");
    EXPECT_EQ(DataFilePath(Root_, "zo3dodaer.ini"), Root_ + "zo3dodaer.ini");
    EXPECT_EQ(DataFilePath(Root_, "exact.txt"), Root_ + "exact.txt");
    EXPECT_EQ(DataFilePath(Root_, "EXACT.txt"), Root_ + "EXACT.txt");
    // A folder is not a data file.
    EXPECT_EQ(DataFilePath(Root_, "music"), Root_ + "music");
    EXPECT_EQ(DataFilePath(Root_, "mixed"), Root_ + "MIXED");
    // Without the trailing separator the folder is still joined with one.
    EXPECT_EQ(DataFilePath(Dir_.string(), "FILELIST.TXT"), Root_ + "Filelist.TXT");
}

TEST_F(FileLookupTest, StatPathNoFolding) {
    auto info = StatPath(Root_ + "Music/Rock/Song.MP3");
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->IsFolder);
    EXPECT_EQ(info->Size, 10u);
    // The expected time is the file clock converted to system time and cut to whole seconds since
    // the epoch.
    auto written = fs::last_write_time(Dir_ / "Music/Rock/Song.MP3");
    auto sys = std::chrono::file_clock::to_sys(written);
    EXPECT_EQ(info->ModifiedUtc,
              std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count());

    auto folder = StatPath(Root_ + "Music");
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->IsFolder);

    EXPECT_FALSE(StatPath(Root_ + "music/rock/song.mp3"));
    EXPECT_FALSE(StatPath(""));
}

}  // namespace
