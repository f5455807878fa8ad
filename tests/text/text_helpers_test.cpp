/*
 * Tests the general text helpers: field splitting, left and right cuts, three kinds of
 * replacement, text between delimiters, path joining and size formatting. It also covers the
 * a-to-z-only case helpers, the sort order of cache and index lines, HTML escaping and trimming.
 * Most tests are tables of input and expected output that print the input on a mismatch. The
 * tables fix edge cases such as empty, negative or past-the-end arguments, replacements that
 * contain their own pattern, and bytes above 127, which are never folded.
 */
#include "library/text/text_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(GetField, Table) {
    struct Case {
        std::string text;
        char sep;
        int index;
        std::string expected;
    };
    // Fields are counted from 0, and a negative or past-the-end index gives an empty text rather
    // than failing.
    const std::vector<Case> cases = {
        {"a|b||d", '|', 0, "a"},
        {"a|b||d", '|', 1, "b"},
        {"a|b||d", '|', 2, ""},
        {"a|b||d", '|', 3, "d"},
        {"a|b||d", '|', 4, ""},
        {"a|b||d", '|', 100, ""},
        {"a|b||d", '|', -1, ""},
        {"whole text", '|', 0, "whole text"},
        {"whole text", '|', 1, ""},
        {"", '|', 0, ""},
        {"", '|', 1, ""},
        {"|", '|', 0, ""},
        {"|", '|', 1, ""},
        {"|", '|', 2, ""},
        {"a|", '|', 1, ""},
        {"|x", '|', 1, "x"},
        {"Song.mp3|3.2 MB|\\Rock\\|Title|Artist", '|', 2, "\\Rock\\"},
        {"Song.mp3|3.2 MB|\\Rock\\|Title|Artist", '|', 4, "Artist"},
        {"a\"b\"c", '"', 1, "b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetField(c.text, c.sep, c.index), c.expected)
            << "'" << c.text << "' index " << c.index;
    }
}

TEST(GetField, ManyFieldsIterates) {
    std::string line;
    // Every number is followed by |, so field 200000 is the empty text after the last separator
    // and field 200001 lies past the end; both give empty.
    for (int i = 0; i < 200000; ++i) line += std::to_string(i) + "|";
    EXPECT_EQ(GetField(line, '|', 199999), "199999");
    EXPECT_EQ(GetField(line, '|', 200000), "");
    EXPECT_EQ(GetField(line, '|', 200001), "");
}

TEST(LeftRightChars, Table) {
    struct Case {
        std::string text;
        int count;
        std::string left;
        std::string right;
    };
    // A count of zero or less gives an empty text, and a count beyond the length gives the whole
    // text.
    const std::vector<Case> cases = {
        {"abc", 0, "", ""},     {"abc", -1, "", ""},      {"abc", 1, "a", "c"},
        {"abc", 2, "ab", "bc"}, {"abc", 3, "abc", "abc"}, {"abc", 5, "abc", "abc"},
        {"", 0, "", ""},        {"", 3, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeftChars(c.text, c.count), c.left) << c.text << " " << c.count;
        EXPECT_EQ(RightChars(c.text, c.count), c.right) << c.text << " " << c.count;
    }
}

TEST(ReplaceAll, Table) {
    struct Case {
        std::string text, pattern, replacement, expected;
    };
    // Matches are replaced left to right without overlap, and inserted text is not searched again,
    // so aaa with aa gives ba. When the replacement contains the pattern, the text is returned
    // unchanged.
    const std::vector<Case> cases = {
        {"a-b-c", "-", "+", "a+b+c"},
        {"50%", "%", "%25", "50%"},      // the replacement holds the pattern
        {"abb", "ab", "bbaa", "bbaab"},  // inserted text is not searched again
        {"abc", "", "x", "abc"},         // empty pattern
        {"abc", "b", "b", "abc"},        // pattern equals replacement
        {"abc", "B", "x", "abc"},        // case-sensitive
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "aa", "b", "ba"},
        {"a b c", " ", "", "abc"},
        {"", "a", "b", ""},
        {"xyz", "xyz", "", ""},
        {"a\\b\\c", "\\", "/", "a/b/c"},
        {"no match here", "zz", "y", "no match here"},
        {"%20%20", "%20", " ", "  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement), c.expected)
            << c.text << " / " << c.pattern << " / " << c.replacement;
    }
}

TEST(ReplaceAllNoCase, Table) {
    struct Case {
        std::string text, pattern, replacement, expected;
    };
    // Unlike ReplaceAll, a replacement holding the pattern is still inserted, once. Only a to z
    // are folded.
    const std::vector<Case> cases = {
        {"Size %s", "%S", "3.2 MB", "Size 3.2 MB"},
        {"Size %S", "%s", "3.2 MB", "Size 3.2 MB"},
        {"%s and %S", "%S", "x", "x and x"},
        {"%s", "%S", "a%sb", "a%sb"},  // no test on the replacement: inserted once
        {"AbCabc", "abc", "-", "--"},
        {"keep Case", "CASE", "Box", "keep Box"},
        {"keep Case rest", "x", "y", "keep Case rest"},
        {"abc", "", "x", "abc"},
        {"\xE4\xC4", "\xC4", "x", "\xE4x"},  // only a to z are folded
        {"abb", "AB", "bbaa", "bbaab"},
        {"", "a", "b", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceAllNoCase(c.text, c.pattern, c.replacement), c.expected)
            << c.text << " / " << c.pattern << " / " << c.replacement;
    }
}

TEST(ReplaceTag, Table) {
    struct Case {
        std::string text, tag, replacement, expected;
    };
    // The text is matched against the tag without case, but a lower-case tag matches nothing, even
    // identical text. A replacement that contains the tag exactly leaves the text unchanged.
    const std::vector<Case> cases = {
        {"<p><mp3version></p>", "<MP3VERSION>", "v1.00", "<p>v1.00</p>"},
        {"<p><MP3Version></p>", "<MP3VERSION>", "v1.00", "<p>v1.00</p>"},
        {"<p><mp3version></p>", "<mp3version>", "v1.00", "<p><mp3version></p>"},
        {"<A><a>", "<A>", "x", "xx"},
        {"<A>", "<A>", "<A>", "<A>"},      // tag equals the replacement
        {"<A>", "<A>", "[<A>]", "<A>"},    // tag inside the replacement
        {"<A>", "<A>", "[<a>]", "[<a>]"},  // compared exactly: lower case is not the tag
        {"<ZO3DODAERNAME> <zo3dodaername>", "<ZO3DODAERNAME>", "Q", "Q Q"},
        {"none", "<X>", "y", "none"},
        {"abc", "", "x", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceTag(c.text, c.tag, c.replacement), c.expected)
            << c.text << " / " << c.tag << " / " << c.replacement;
    }
}

TEST(Between, Table) {
    struct Case {
        std::string delimiters, text, expected;
    };
    // The first delimiter character opens and the second closes, and a single character does both.
    // The result runs to the closing character, the next opening one, or the end, whichever comes
    // first. A closing character before the opening one is ignored.
    const std::vector<Case> cases = {
        {"[]", "a[b]c", "b"},   {"\"", "x=\"value\" y=\"other\"", "value"},
        {"\"", "no quote", ""}, {"[]", "no bracket", ""},
        {"[]", "a[bc", "bc"},    // no closing delimiter
        {"[]", "a[b[c]d", "b"},  // up to the next opening delimiter
        {"[]", "a]b[c]", "c"},  {"\"", "x\"open only", "open only"},
        {"", "a[b]c", ""},      {"[]x", "a[b]c", "b"},  // only the first two characters count
        {"[]", "[]", ""},       {"[]", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Between(c.delimiters, c.text), c.expected) << c.delimiters << " " << c.text;
    }
}

TEST(JoinPath, Table) {
    struct Case {
        std::string left, right;
        char sep;
        std::string expected;
    };
    // Exactly one separator is left at the seam when either side has one, even with an empty side.
    // Only one character is dropped, so extra separators stay.
    const std::vector<Case> cases = {
        {"D:\\Music\\", "\\Rock", '\\', "D:\\Music\\Rock"},
        {"D:\\Music", "Rock", '\\', "D:\\Music\\Rock"},
        {"D:\\Music\\", "Rock", '\\', "D:\\Music\\Rock"},
        {"D:\\Music", "\\Rock", '\\', "D:\\Music\\Rock"},
        {"/Rock/", "", '/', "/Rock/"},
        {"a", "", '/', "a/"},
        {"", "b", '/', "/b"},
        {"", "/b", '/', "/b"},
        {"", "", '/', "/"},
        {"a//", "//b", '/', "a///b"},  // only one character at the seam
        {"a/", "/", '/', "a/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JoinPath(c.left, c.right, c.sep), c.expected) << c.left << " + " << c.right;
    }
}

TEST(FormatSize, Table) {
    struct Case {
        std::uint64_t size;
        std::string expected;
    };
    // Sizes below 943719 bytes (0.9 of 1048576) are shown in KB, and larger ones in MB. Each is
    // the size divided by 1024 or 1048576, rounded half up to one decimal. For example, 52/1024 is
    // 0.0508, giving 0.1, and 1101004 bytes is just under 1.05 MB, giving 1.0. There is no larger
    // unit, so 10737418240 bytes shows as 10240.0 MB.
    const std::vector<Case> cases = {
        {0, "0.0 KB"},
        {100, "0.1 KB"},
        {1000, "1.0 KB"},
        {1024, "1.0 KB"},
        {51, "0.0 KB"},
        {52, "0.1 KB"},
        {256, "0.3 KB"},   // exactly 0.25: halves round up
        {1280, "1.3 KB"},  // exactly 1.25
        {943718, "921.6 KB"},
        {943719, "0.9 MB"},
        {1048576, "1.0 MB"},
        {1234567, "1.2 MB"},
        {3355443, "3.2 MB"},
        {1101004, "1.0 MB"},
        {1101005, "1.1 MB"},
        {4294967295u, "4096.0 MB"},
        {10737418240u, "10240.0 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatSize(c.size), c.expected) << c.size;
    }
}

TEST(CaseHelpers, UpperSameStarts) {
    // Only a to z change case. SameTextAZ needs equal lengths, and StartsWithNoCase counts an
    // empty prefix as a match but a prefix longer than the text as none.
    EXPECT_EQ(UpperAZ("abc XYZ 09 \xE4!"), "ABC XYZ 09 \xE4!");
    EXPECT_EQ(UpperAZ(""), "");
    EXPECT_TRUE(SameTextAZ("Song.MP3", "song.mp3"));
    EXPECT_TRUE(SameTextAZ("", ""));
    EXPECT_FALSE(SameTextAZ("song", "songs"));
    EXPECT_FALSE(SameTextAZ("\xE4", "\xC4"));
    EXPECT_TRUE(StartsWithNoCase("authorization: basic abc", "Authorization: Basic"));
    EXPECT_TRUE(StartsWithNoCase("abc", ""));
    EXPECT_FALSE(StartsWithNoCase("Auth", "Authorization"));
    EXPECT_FALSE(StartsWithNoCase("xAuthorization", "Authorization"));
}

// The order of index lines and cache lines: folders (three leading blanks)
// first, letters a to z folded, other bytes as they are, stable.
TEST(CaseInsensitiveOrder, FoldsAToZAndComparesBytes) {
    EXPECT_TRUE(LessNoCaseAZ("   Zed|D", "a.mp3|1.0 KB"));  // folders first
    EXPECT_TRUE(LessNoCaseAZ("apple|1", "BANANA|1"));
    EXPECT_TRUE(LessNoCaseAZ("Apple|1", "banana|1"));
    // Lines that differ only in case compare equal in both directions, so a stable sort keeps them
    // in input order.
    EXPECT_FALSE(LessNoCaseAZ("ABC", "abc"));
    EXPECT_FALSE(LessNoCaseAZ("abc", "ABC"));
    EXPECT_TRUE(LessNoCaseAZ("ab", "abc"));
    // Bytes above 127 are unsigned and come after the letters.
    EXPECT_TRUE(LessNoCaseAZ("z.mp3", "\xE9t\xE9.mp3"));
    // "[" (91) lies between upper-case and lower-case letters; folded, both
    // letter cases sort before it.
    EXPECT_TRUE(LessNoCaseAZ("b", "["));
    EXPECT_TRUE(LessNoCaseAZ("B", "["));
}

TEST(CaseInsensitiveOrder, SortIsStableForLinesThatDifferOnlyInCase) {
    std::vector<std::string> lines = {"song.mp3|1.0 KB", "   Jazz|D|!!!QVR0", "SONG.mp3|1.0 KB",
                                      "   jazz|D",       "Abc.mp3|2.0 KB",    "   Jazz|D"};
    // The two jazz folder lines that differ only in case keep their input order. The one followed
    // by |!!!QVR0 comes after them because it is longer with an equal start.
    SortNoCaseAZ(lines);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"   jazz|D", "   Jazz|D", "   Jazz|D|!!!QVR0",
                                        "Abc.mp3|2.0 KB", "song.mp3|1.0 KB", "SONG.mp3|1.0 KB"}));
}

TEST(CaseInsensitiveOrder, UnderscoreSortsAfterFoldedLetters) {
    std::vector<std::string> lines = {"b|1", "A|2", "a|3", "_x|4", "B|5"};
    // A|2 stays before a|3 and b|1 before B|5, as they were given.
    SortNoCaseAZ(lines);
    // "_" (95) sorts after the folded letters (65 to 90), whatever the locale.
    EXPECT_EQ(lines, (std::vector<std::string>{"A|2", "a|3", "b|1", "B|5", "_x|4"}));
}

TEST(HtmlEscape, Table) {
    struct Case {
        std::string text, expected;
    };
    // &, <, > and the double quote are escaped, while the single quote is not, and existing
    // entities are escaped again.
    const std::vector<Case> cases = {
        {"", ""},
        {"plain", "plain"},
        {"a&b", "a&amp;b"},
        {"<script>", "&lt;script&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"&amp;", "&amp;amp;"},
        {"'single'", "'single'"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlEscape(c.text), c.expected) << c.text;
}

TEST(TrimControl, Table) {
    struct Case {
        std::string text, expected;
    };
    // Bytes 0 to 32 are removed from both ends only; bytes 7F and A0 are kept.
    const std::vector<Case> cases = {
        {"", ""},
        {"   ", ""},
        {" \t\r\n abc \r\n", "abc"},
        {"a b", "a b"},
        {std::string("\0x\0", 3), "x"},
        {"\x1F"
         "x"
         "\x20",
         "x"},
        {"\x7Fx", "\x7Fx"},
        {"\xA0x", "\xA0x"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimControl(c.text), c.expected);
}

}  // namespace
