/*
 * Tests the search cache rebuilt from the music roots. SpawnSearchCacheRebuild starts a walk on
 * the given executor over DocDir and then each RootList entry, skipping names that start with ".".
 * It keeps the lines in State.SongList sorted without regard to case, writes them in walk order to
 * the file list in AppDir, and reports progress through the view. File lines hold name, formatted
 * size and folder, plus tag fields for tagged MP3s when ID3v1 is on. Folder lines hold name, "D"
 * and parent. LoadSearchCache reads the file back as written.
 */
#include "search/search_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include "library/text/text_helpers.h"
#include "platform/text_file.h"
#include "search/cache_text.h"
#include "search_test_support.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

// How many separate stretches of the status history show `text`: one walk
// shows "Building Search 0" in one stretch, a second walk would start another.
int Stretches(const std::vector<std::string>& history, const std::string& text) {
    int count = 0;
    for (std::size_t i = 0; i < history.size(); ++i)
        if (history[i] == text && (i == 0 || history[i - 1] != text)) ++count;
    return count;
}

class SearchCacheTest : public ::testing::Test {
  protected:
    // The root must exist before files are put in it. The view is pointed at the recorder so
    // statuses and messages can be checked afterward.
    SearchCacheTest() {
        fs::create_directories(Root());
        State.AppDir = AppDir.Dir();
        State.View = &View;
        State.Settings.DocDir = Root().string();
    }

    fs::path Root() const { return Library.Path() / "music"; }
    std::string RootText() const { return Root().string(); }

    void Rebuild() {
        SpawnSearchCacheRebuild(State, Io.get_executor());
        // run returns once the walk and all other posted work are done; restart lets a later run
        // in the same test work.
        Io.run();
        Io.restart();
    }
    std::vector<std::string> FileLines() const {
        return SplitTextLines(ReadBytes(AppDir.Path() / kFileListName));
    }
    static std::string Line(const std::string& name, std::uint64_t size,
                            const std::string& folder) {
        return name + "|" + FormatSize(size) + "|" + folder;
    }

    asio::io_context Io;
    TScratchDir AppDir, Library;
    TStatusRecorder View;
    TAppState State;
};

TEST_F(SearchCacheTest, EveryFileGetsAThreeFieldLineWithTagsOff) {
    PutFile(Root() / "One.mp3", TaggedSong("First", "Band", "Disc"));
    PutFile(Root() / "two.ogg", std::string(3000, 'x'));
    PutFile(Root() / "cover.jpg", "JFIF");
    Rebuild();
    const std::string root = RootText();
    // Memory is sorted without regard to case, so "cover.jpg" precedes "One.mp3". The file may
    // hold another order, hence the unordered check.
    EXPECT_THAT(State.SongList, ElementsAre(Line("cover.jpg", 4, root), Line("One.mp3", 328, root),
                                            Line("two.ogg", 3000, root)));
    EXPECT_THAT(FileLines(), UnorderedElementsAreArray(State.SongList));
    EXPECT_FALSE(State.CacheRebuilding);
    EXPECT_TRUE(View.Messages.empty());
}

TEST_F(SearchCacheTest, TagsOnGiveNineFieldsOnlyForTaggedMp3) {
    State.Settings.ID3v1 = true;
    // Only the .mp3 with a tag gets the six extra fields. The .ogg with the same bytes and the
    // untagged .mp3 keep three.
    PutFile(Root() / "tagged.mp3", TaggedSong("Title", "Artist", "Album", "2001", "note"));
    PutFile(Root() / "untagged.mp3", std::string(300, 'x'));
    PutFile(Root() / "tagged.ogg", TaggedSong("Ogg", "Artist", "Album"));
    Rebuild();
    const std::string root = RootText();
    EXPECT_THAT(State.SongList,
                ElementsAre(Line("tagged.mp3", 328, root) + "|Title|Artist|Album|2001|note|K",
                            Line("tagged.ogg", 328, root), Line("untagged.mp3", 300, root)));
}

TEST_F(SearchCacheTest, SubfoldersGetFolderLinesAndNothingHiddenIsRecorded) {
    PutFile(Root() / "Abbey Road" / "Come Together.mp3", "x");
    PutFile(Root() / ".hidden.mp3", "x");
    // A hidden folder is not entered, and hidden files inside listed folders are skipped too.
    PutFile(Root() / ".git" / "inside.mp3", "x");
    PutFile(Root() / "Abbey Road" / ".DS_Store", "x");
    Rebuild();
    const std::string root = RootText();
    EXPECT_THAT(State.SongList, ElementsAre("Abbey Road|D|" + root,
                                            Line("Come Together.mp3", 1, root + "/Abbey Road")));
}

// Sorted, "a.mp3" would stand between "M" and the file inside it; the walk
// keeps a folder's line right before its contents.
TEST_F(SearchCacheTest, FileKeepsWalkOrderWhileMemoryIsSorted) {
    PutFile(Root() / "M" / "a.mp3", "x");
    PutFile(Root() / "b.mp3", "x");
    Rebuild();
    const std::string root = RootText();
    const std::string folderLine = "M|D|" + root;
    const std::string inner = Line("a.mp3", 1, root + "/M");
    EXPECT_THAT(State.SongList, ElementsAre(inner, Line("b.mp3", 1, root), folderLine));

    const auto file = FileLines();
    ASSERT_EQ(file.size(), 3u);
    const auto at = std::find(file.begin(), file.end(), folderLine);
    ASSERT_NE(at, file.end());
    ASSERT_NE(at + 1, file.end());
    EXPECT_EQ(*(at + 1), inner);
    EXPECT_THAT(file, UnorderedElementsAreArray(State.SongList));
}

TEST_F(SearchCacheTest, TrailingSeparatorOfARootIsKeptAndDoubled) {
    // The root text is used as given: its trailing "/" stays in the folder field and another "/"
    // is still added before "Sub", giving "//Sub".
    State.Settings.DocDir = RootText() + "/";
    PutFile(Root() / "Sub" / "s.mp3", "x");
    Rebuild();
    EXPECT_THAT(State.SongList,
                ElementsAre(Line("s.mp3", 1, RootText() + "//Sub"), "Sub|D|" + RootText() + "/"));
}

TEST_F(SearchCacheTest, MissingOnlyRootLeavesTheOldFileAndAnEmptyList) {
    State.Settings.DocDir = (Library.Path() / "gone").string();
    PutFile(AppDir.Path() / kFileListName, "old.mp3|1.0 KB|/x\r\n");
    State.SongList = {"stale"};
    // With no root found, the old file is left as it was, the list in memory is emptied and
    // "Directory not found." appears among the statuses.
    Rebuild();
    EXPECT_TRUE(State.SongList.empty());
    EXPECT_EQ(ReadBytes(AppDir.Path() / kFileListName), "old.mp3|1.0 KB|/x\r\n");
    EXPECT_NE(std::find(View.Statuses.begin(), View.Statuses.end(), "Directory not found."),
              View.Statuses.end());
    EXPECT_FALSE(State.CacheRebuilding);
}

TEST_F(SearchCacheTest, MissingFirstRootIsToldThenTheNextRootIsWalked) {
    State.Settings.DocDir = (Library.Path() / "gone").string();
    const fs::path more = Library.Path() / "more";
    State.Settings.RootList = {more.string()};
    PutFile(more / "Jazz" / "Take Five.mp3", "x");
    Rebuild();
    EXPECT_THAT(State.SongList, ElementsAre("Jazz|D|" + more.string(),
                                            Line("Take Five.mp3", 1, more.string() + "/Jazz")));
    const auto notFound =
        std::find(View.Statuses.begin(), View.Statuses.end(), "Directory not found.");
    const auto building =
        std::find(View.Statuses.begin(), View.Statuses.end(), "Building Search 0");
    ASSERT_NE(notFound, View.Statuses.end());
    // A missing DocDir is reported before the walk of the next root begins.
    EXPECT_LT(notFound, building);
}

TEST_F(SearchCacheTest, LaterMissingRootPassesInSilence) {
    PutFile(Root() / "a.mp3", "x");
    // Only a missing DocDir is reported; a missing RootList entry passes silently.
    State.Settings.RootList = {(Library.Path() / "gone").string()};
    Rebuild();
    EXPECT_THAT(State.SongList, ElementsAre(Line("a.mp3", 1, RootText())));
    EXPECT_EQ(std::find(View.Statuses.begin(), View.Statuses.end(), "Directory not found."),
              View.Statuses.end());
}

TEST_F(SearchCacheTest, StatusCountsInTensAndTheServerStateFollows) {
    for (int i = 0; i < 25; ++i) PutFile(Root() / ("song" + std::to_string(i) + ".mp3"), "x");
    Rebuild();
    // With 25 files the counts 0, 10 and 20 are shown, and the last status is "Stopped".
    for (const char* text : {"Building Search 0", "Building Search 10", "Building Search 20"})
        EXPECT_NE(std::find(View.Statuses.begin(), View.Statuses.end(), text), View.Statuses.end())
            << text;
    EXPECT_EQ(View.Statuses.back(), "Stopped");
}

TEST_F(SearchCacheTest, OtherWorkRunsInTheMiddleOfTheWalk) {
    for (int i = 0; i < 30; ++i) PutFile(Root() / ("song" + std::to_string(i) + ".mp3"), "x");
    bool sawRebuilding = false;
    SpawnSearchCacheRebuild(State, Io.get_executor());
    // The test expects this posted check to run while the walk is still going. So the walk must
    // yield to the io_context between steps, with CacheRebuilding set throughout.
    asio::post(Io, [&] { sawRebuilding = State.CacheRebuilding; });
    Io.run();
    EXPECT_TRUE(sawRebuilding);
    EXPECT_EQ(State.SongList.size(), 30u);
}

TEST_F(SearchCacheTest, SecondRequestWhileRebuildingStartsNoSecondWalk) {
    for (int i = 0; i < 15; ++i) PutFile(Root() / ("song" + std::to_string(i) + ".mp3"), "x");
    SpawnSearchCacheRebuild(State, Io.get_executor());
    // While a rebuild is under way, BeginSearchCacheRebuild refuses and a spawn posted mid-walk
    // starts nothing. So "Building Search 0" shows in one stretch only.
    EXPECT_FALSE(BeginSearchCacheRebuild(State));
    asio::post(Io, [&] { SpawnSearchCacheRebuild(State, Io.get_executor()); });
    Io.run();
    EXPECT_EQ(Stretches(View.Statuses, "Building Search 0"), 1);
    EXPECT_EQ(State.SongList.size(), 15u);
}

TEST_F(SearchCacheTest, FolderLinkedToItsParentIsNotWalkedForever) {
    PutFile(Root() / "a.mp3", "x");
    // The link back to Root is listed as a folder line but not entered, so the walk ends.
    fs::create_directory_symlink(Root(), Root() / "loop");
    Rebuild();
    EXPECT_THAT(State.SongList, ElementsAre(Line("a.mp3", 1, RootText()), "loop|D|" + RootText()));
}

TEST_F(SearchCacheTest, WriteFailureIsShownAndKeepsTheLines) {
    // The file list cannot be written into a missing folder. One message naming Filelist.txt is
    // shown, the flag is cleared and the lines stay in memory.
    State.AppDir = (AppDir.Path() / "no-such-folder").string() + "/";
    PutFile(Root() / "a.mp3", "x");
    Rebuild();
    EXPECT_FALSE(State.CacheRebuilding);
    ASSERT_EQ(View.Messages.size(), 1u);
    EXPECT_THAT(View.Messages[0], ::testing::HasSubstr("Filelist.txt"));
    EXPECT_THAT(State.SongList, ElementsAre(Line("a.mp3", 1, RootText())));
}

TEST_F(SearchCacheTest, RebuildLeavesNoTemporaryFile) {
    PutFile(Root() / "a.mp3", "x");
    Rebuild();
    // Only the file list remains in AppDir, so nothing temporary is left from writing it.
    EXPECT_EQ(std::distance(fs::directory_iterator(AppDir.Path()), fs::directory_iterator()), 1);
}

TEST_F(SearchCacheTest, LoadKeepsFileOrderWhateverTheCaseOfTheName) {
    // The file is found whatever the case of its name, and its lines keep file order instead of
    // being sorted.
    PutFile(AppDir.Path() / "FILELIST.TXT", "b.mp3|1.0 KB|/m\r\na.mp3|1.0 KB|/m\r\n");
    LoadSearchCache(State);
    EXPECT_THAT(State.SongList, ElementsAre("b.mp3|1.0 KB|/m", "a.mp3|1.0 KB|/m"));
}

TEST_F(SearchCacheTest, LoadWithoutAFileLeavesTheListAlone) {
    // Without a file list the lines in memory stay as they were.
    State.SongList = {"kept"};
    LoadSearchCache(State);
    EXPECT_THAT(State.SongList, ElementsAre("kept"));
}

TEST_F(SearchCacheTest, RebuildReplacesTheFileUnderItsExistingName) {
    // The rebuild writes to the existing "FileList.TXT" rather than creating a file under another
    // spelling.
    PutFile(AppDir.Path() / "FileList.TXT", "old\r\n");
    PutFile(Root() / "a.mp3", "x");
    Rebuild();
    EXPECT_EQ(ReadBytes(AppDir.Path() / "FileList.TXT"), Line("a.mp3", 1, RootText()) + "\r\n");
}

}  // namespace
