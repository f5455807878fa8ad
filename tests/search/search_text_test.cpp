/*
 * Tests three text helpers used when searching: reading one field from an encoded form body,
 * finding a needle with only a to z folded, and reading fields of cache lines. Each table pairs
 * inputs with the expected result, and a mismatch prints its input.
 */
#include <gtest/gtest.h>

#include "library/text/form_data.h"
#include "search/cache_text.h"

namespace {

// Names are matched without case and only as a prefix, so songs=first is taken for Song. + and
// valid %XX in either hex case are decoded, while an incomplete or non-hex % sequence is kept
// literally. The value runs to the next &, even when it holds =.
TEST(FormFieldValueTest, ReadsTheFirstFieldWhoseNameBeginsWithTheName) {
    struct TCase {
        const char* Body;
        const char* Name;
        const char* Value;
    };
    const TCase cases[] = {
        {"song=beat&target=", "Song", "beat"},
        {"SONG=beat", "Song", "beat"},
        {"target=%2Ft.htm&song=a+b%3Cc%3e", "Song", "a b<c>"},
        {"songs=first&song=second", "Song", "first"},
        {"B1=submit&song=x", "Song", "x"},
        {"target=x", "Song", ""},
        {"", "Song", ""},
        {"song", "Song", ""},
        {"song=100%&x=1", "Song", "100%"},
        {"song=%4", "Song", "%4"},
        {"song=%zz1", "Song", "%zz1"},
        {"song=a=b", "Song", "a=b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormFieldValue(c.Body, c.Name), c.Value) << c.Body << " / " << c.Name;
}

// An empty needle is never found, and bytes above 127 are compared exactly. ABAB in ABAABAB needs
// the search to resume after a partial match.
TEST(FoldedFinderTest, FoldsOnlyTheLettersAToZ) {
    struct TCase {
        const char* Needle;
        const char* Text;
        bool Found;
    };
    const TCase cases[] = {
        {"BEAT", "Beatles.mp3", true},
        {"BEAT", "BEAT.MP3", true},
        {"beat", "the beat", true},
        {"TLES", "Beatles.mp3", true},
        {"BEATLES.MP3X", "Beatles.mp3", false},
        {"", "anything", false},
        {"\xC9T\xC9", "\xC9t\xC9", true},
        {"\xC9T\xC9", "\xE9t\xE9", false},
        {"ABAB", "ABAABAB", true},
        {"|", "a|b", true},
        {"ZZ", "azAz", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFoldedFinder(c.Needle).In(c.Text), c.Found) << c.Needle << " in " << c.Text;
}

// Only the second field decides, so a name of D does not make a folder. FieldView past the last
// field gives an empty view.
TEST(CacheFieldsTest, FolderLinesAreTheOnesMarkedD) {
    EXPECT_TRUE(IsFolderLine("Abbey Road|D|/music"));
    EXPECT_FALSE(IsFolderLine("D|1.0 KB|/music"));
    EXPECT_FALSE(IsFolderLine("song.mp3|1.0 KB|/music"));
    EXPECT_EQ(FieldView("a|b|c", 2), "c");
    EXPECT_EQ(FieldView("a|b|c", 3), "");
}

}  // namespace
