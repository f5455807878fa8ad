/*
 * Tests the line reading and writing helpers. SplitTextLines ends a line at CR or CR LF, keeps a
 * lone LF and NUL as ordinary bytes, and stops at the first 0x1A byte. ReadTextLines and the
 * buffered TTextLineReader are held to the same table, including line ends that straddle the
 * reader's 64 KiB buffer. WriteTextLines and AppendTextLine end each line with CR LF, and failures
 * throw system_error naming the file.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qv_text_file_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(Dir_, ec);
    }

    std::string PathOf(const std::string& name) const { return (Dir_ / name).string(); }

    std::string WriteRaw(const std::string& name, const std::string& bytes) const {
        std::string path = PathOf(name);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    static std::string ReadRaw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Collects lines through Next, then calls it once more to check that the reader keeps
    // returning false after the end.
    static Lines ReadWithReader(const std::string& path) {
        TTextLineReader reader(path);
        Lines lines;
        std::string line;
        while (reader.Next(line)) lines.push_back(line);
        // Stays at the end once there.
        EXPECT_FALSE(reader.Next(line));
        return lines;
    }

    fs::path Dir_;
};

struct SplitCase {
    const char* name;
    std::string content;
    Lines expected;
};

const std::vector<SplitCase>& SplitCases() {
    // A function-local static shares one table among the tests. An LF directly after a CR is part
    // of that line end; any other LF stays in the text, so "a\r\n\nb" gives "\nb". A final line
    // without an end still counts, and empty input gives no lines.
    static const std::vector<SplitCase> cases = {
        {"empty", "", {}},
        {"one line without end", "abc", {"abc"}},
        {"one line with CRLF", "abc\r\n", {"abc"}},
        {"one line with CR", "abc\r", {"abc"}},
        {"two lines CRLF", "a\r\nb\r\n", {"a", "b"}},
        {"last line without end", "a\r\nb", {"a", "b"}},
        {"CR only line ends", "a\rb\rc", {"a", "b", "c"}},
        {"lone LF is ordinary", "a\nb\r\nc", {"a\nb", "c"}},
        {"LF at start of file", "\nx", {"\nx"}},
        {"LF after CRLF belongs to next line", "a\r\n\nb", {"a", "\nb"}},
        {"empty line in the middle", "a\r\n\r\nb", {"a", "", "b"}},
        {"two CRs give an empty line", "a\r\r\n", {"a", ""}},
        {"single CRLF", "\r\n", {""}},
        {"0x1A ends the file", "a\r\nb\x1A" "c\r\nd\r\n", {"a", "b"}},
        {"0x1A at a line start", "a\r\n\x1A" "b", {"a"}},
        {"0x1A first", "\x1A" "abc", {}},
        {"NUL is ordinary", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
    };
    return cases;
}

TEST_F(TextFileTest, SplitTextLinesTable) {
    for (const auto& c : SplitCases()) {
        EXPECT_EQ(SplitTextLines(c.content), c.expected) << c.name;
    }
}

TEST_F(TextFileTest, ReadTextLinesAndReaderAgreeWithSplit) {
    int n = 0;
    for (const auto& c : SplitCases()) {
        // Each case gets its own file name, so no run reads bytes left by another.
        std::string path = WriteRaw("case" + std::to_string(n++) + ".txt", c.content);
        EXPECT_EQ(ReadTextLines(path), c.expected) << c.name;
        EXPECT_EQ(ReadWithReader(path), c.expected) << c.name;
    }
}

TEST_F(TextFileTest, ReaderCrLfSplitAcrossBufferBoundary) {
    constexpr std::size_t kBuffer = 64 * 1024;
    // For several offsets around the buffer's end: a CR as the last byte of a
    // buffer with its LF first in the next, CR LF wholly inside, LF alone at
    // the start of the next buffer, and a lone CR at the end.
    for (std::size_t lineLen : {kBuffer - 3, kBuffer - 2, kBuffer - 1, kBuffer, kBuffer + 1}) {
        std::string first(lineLen, 'x');
        // The 3 * kBuffer run of y's makes one line span several buffer refills, and "last" checks
        // an unterminated final line.
        std::string content = first + "\r\nsecond\r\n" + std::string(3 * kBuffer, 'y') + "\r\nlast";
        std::string path = WriteRaw("big.txt", content);
        Lines expected = {first, "second", std::string(3 * kBuffer, 'y'), "last"};
        EXPECT_EQ(ReadWithReader(path), expected) << lineLen;
        EXPECT_EQ(ReadTextLines(path), expected) << lineLen;
    }
}

TEST_F(TextFileTest, ReaderEmptyLineAfterBoundaryCr) {
    constexpr std::size_t kBuffer = 64 * 1024;
    // The first line's kBuffer - 1 bytes put the CR after it in the last slot of the first buffer.
    std::string first(kBuffer - 1, 'a');
    // CR is the buffer's last byte; the next buffer begins with CR: an empty line.
    std::string content = first + "\r\r\nb";
    std::string path = WriteRaw("empty.txt", content);
    EXPECT_EQ(ReadWithReader(path), (Lines{first, "", "b"}));
    // CR at the buffer's end, then a lone LF that is not right after it.
    content = first + "\r" + "x\ny";
    // The byte after the boundary CR is "x", so the later LF stays inside the line "x\ny".
    path = WriteRaw("lf.txt", content);
    EXPECT_EQ(ReadWithReader(path), (Lines{first, "x\ny"}));
}

TEST_F(TextFileTest, ReaderManyLinesBiggerThanBuffer) {
    std::string content;
    Lines expected;
    for (int i = 0; i < 20000; ++i) {
        // Every seventh line carries an LF that must stay in that line; 20000 lines push the file
        // past three buffers, as asserted below.
        std::string line = "line " + std::to_string(i) + (i % 7 == 0 ? "\nwith LF" : "");
        expected.push_back(line);
        content += line + "\r\n";
    }
    content += "\x1A" "garbage after the end\r\n";
    std::string path = WriteRaw("many.txt", content);
    ASSERT_GT(content.size(), 64u * 1024u * 3u);
    EXPECT_EQ(ReadWithReader(path), expected);
    EXPECT_EQ(ReadTextLines(path), expected);
}

TEST_F(TextFileTest, ReaderEofMarkerInLaterBuffer) {
    // 70000 bytes run past the first 65536-byte buffer, so the 0x1A byte is met only after a
    // refill.
    std::string content(70000, 'q');
    content += "\x1A" "rest";
    std::string path = WriteRaw("eof.txt", content);
    EXPECT_EQ(ReadWithReader(path), (Lines{std::string(70000, 'q')}));
}

// Each write replaces the content; an empty list leaves an empty file, not a lone CR LF.
TEST_F(TextFileTest, WriteTextLinesUsesCrLfAndReplaces) {
    std::string path = PathOf("out.txt");
    WriteTextLines(path, {"first line", "", "third"});
    EXPECT_EQ(ReadRaw(path), "first line\r\n\r\nthird\r\n");
    WriteTextLines(path, {"x"});
    EXPECT_EQ(ReadRaw(path), "x\r\n");
    WriteTextLines(path, {});
    EXPECT_EQ(ReadRaw(path), "");
    WriteTextLines(path, {"a", "b"});
    EXPECT_EQ(ReadTextLines(path), (Lines{"a", "b"}));
}

TEST_F(TextFileTest, AppendTextLineCreatesAndAppends) {
    std::string path = PathOf("log.txt");
    // The first call creates the file; "|" and the empty line show the text is written as given.
    AppendTextLine(path, "one");
    EXPECT_EQ(ReadRaw(path), "one\r\n");
    AppendTextLine(path, "two|2");
    AppendTextLine(path, "");
    EXPECT_EQ(ReadRaw(path), "one\r\ntwo|2\r\n\r\n");
    EXPECT_EQ(ReadTextLines(path), (Lines{"one", "two|2", ""}));
}

TEST_F(TextFileTest, FailuresThrowSystemErrorNamingTheFile) {
    std::string missing = PathOf("missing.txt");
    // A missing file is reported with no_such_file_or_directory, and TTextLineReader throws from
    // its constructor, before any Next call. Writes into a missing folder throw as well.
    try {
        ReadTextLines(missing);
        FAIL() << "no exception";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    }
    EXPECT_THROW(TTextLineReader reader(missing), std::system_error);
    std::string inMissingFolder = PathOf("no/such/folder/file.txt");
    EXPECT_THROW(WriteTextLines(inMissingFolder, {"a"}), std::system_error);
    EXPECT_THROW(AppendTextLine(inMissingFolder, "a"), std::system_error);
}

}  // namespace
