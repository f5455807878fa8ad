/*
 * Tests tally lists, whose lines hold a five-digit count, a key and a last text joined by "|".
 * FindTally returns the index of the first line whose key field matches exactly, or -1. AddTally
 * adds one to a matching line's count and replaces its text, or appends a new line with count
 * 00001. Counts wrap from 99999 to 00000. TTallyIndex, built from a list, gives the same results
 * without a walk through the list.
 */
#include "admin/logs/tally.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using List = std::vector<std::string>;

TEST(Tally, FindsTheKeyField) {
    const List list = {"00001|a|x", "00002|b", "00003|a|y", "nobar", "00001||z"};
    struct Case {
        std::string key;
        int index;
    };
    const std::vector<Case> cases = {
        {"a", 0}, {"b", 1}, {"A", -1}, {"x", -1}, {"", 3}, {"00001", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(FindTally(list, c.key), c.index) << c.key;
    EXPECT_EQ(FindTally(List{}, "a"), -1);
}

TEST(Tally, CountsAndKeepsTheLastText) {
    List list;
    AddTally(list, "\\a.mp3", "");
    EXPECT_EQ(list, (List{"00001|\\a.mp3|"}));
    AddTally(list, "\\a.mp3", "");
    EXPECT_EQ(list, (List{"00002|\\a.mp3|"}));

    AddTally(list, "/Song", "first");
    AddTally(list, "/song", "other case");  // keys compare exactly
    AddTally(list, "/Song", "latest");
    // Keys differing only in case are counted apart. A new key is appended at the end, and only
    // the matching line's text changes.
    EXPECT_EQ(list, (List{"00002|\\a.mp3|", "00002|/Song|latest", "00001|/song|other case"}));
}

TEST(Tally, CountWrapsAfterFiveDigits) {
    List list = {"99998|k|"};
    AddTally(list, "k", "a");
    EXPECT_EQ(list[0], "99999|k|a");
    AddTally(list, "k", "b");
    EXPECT_EQ(list[0], "00000|k|b");
    AddTally(list, "k", "c");
    EXPECT_EQ(list[0], "00001|k|c");
}

TEST(Tally, IndexGivesTheSameListAsTheWalk) {
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"10.0.0.1", "/a"}, {"10.0.0.2", "/b"}, {"10.0.0.1", "/c"},
        {"10.0.0.3", ""},   {"10.0.0.2", "/d"}, {"10.0.0.1", "/e"},
    };
    List walked = {"00007|10.0.0.9|old"};
    List indexed = walked;
    TTallyIndex index(indexed);
    for (const auto& [key, last] : lines) {
        AddTally(walked, key, last);
        // The indexed form must be fed the same list the index was built from, and it must see
        // every later add.
        AddTally(indexed, index, key, last);
    }
    EXPECT_EQ(indexed, walked);
    EXPECT_EQ(indexed[1], "00003|10.0.0.1|/e");

    // An index built from a list with a repeated key points at the first entry.
    List twice = {"00001|k|", "00005|k|"};
    TTallyIndex fromTwice(twice);
    AddTally(twice, fromTwice, "k", "n");
    // Only the first of two lines with the same key is updated, as a walk would do.
    EXPECT_EQ(twice, (List{"00002|k|n", "00005|k|"}));
}

}  // namespace
