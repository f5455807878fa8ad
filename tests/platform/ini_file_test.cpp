/*
 * Tests the profile-style settings reader and writer on a fresh temporary file. Find matches
 * sections and keys without regard to case, trims blanks, drops one pair of surrounding quotes and
 * returns the first match. The typed readers return their default when the key is missing or the
 * value does not parse. A write rewrites the whole file with CR LF line ends and leaves other
 * lines alone. It throws runtime_error when the file cannot be replaced.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qv_ini_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir_ = pattern;
        Path_ = (Dir_ / "test.ini").string();
    }
    void TearDown() override { fs::remove_all(Dir_); }

    void WriteRaw(const std::string& content) const {
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before a TIniFile opens it.
        std::ofstream(Path_, std::ios::binary) << content;
    }
    std::string ReadRaw() const {
        std::ifstream in(Path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Lets a test check that a failed write left no temporary file beside the target.
    std::size_t FilesInDir() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(Dir_), fs::directory_iterator()));
    }

    fs::path Dir_;
    std::string Path_;
};

struct FindCase {
    const char* Name;
    std::string Content;
    const char* Section;
    const char* Key;
    std::optional<std::string> Expected;
};

TEST_F(IniFileTest, FindsValuesByTheProfileRules) {
    const FindCase cases[] = {
        {"section and key ignore case", "[Admin]\r\nUser=bob\r\n", "ADMIN", "user", "bob"},
        {"blanks around value", "[s]\r\nk= \t v w \t\r\n", "s", "k", "v w"},
        {"blanks around key and header", "  [ s ]  \r\n  k  =v\r\n", "s", "k", "v"},
        {"one pair of quotes dropped", "[s]\r\nk= \"a b\" \r\n", "s", "k", "a b"},
        {"only one pair of quotes dropped", "[s]\r\nk=\"\"x\"\"\r\n", "s", "k", "\"x\""},
        {"lone quote kept", "[s]\r\nk=\"\r\n", "s", "k", "\""},
        {"value after the first equals sign", "[s]\r\nk=a=b\r\n", "s", "k", "a=b"},
        {"empty value", "[s]\r\nk=\r\n", "s", "k", ""},
        {"LF line ends", "[s]\nk=1\nj=2\n", "s", "j", "2"},
        {"CR line ends", "[s]\rk=1\rj=2", "s", "j", "2"},
        {"no line end at the end", "[s]\r\nk=last", "s", "k", "last"},
        {"first occurrence wins", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "1"},
        {"comment is not a key", "[s]\r\n;k=1\r\n", "s", "k", std::nullopt},
        {"key of another section", "[s]\r\nk=1\r\n[t]\r\n", "t", "k", std::nullopt},
        {"key before any section", "k=1\r\n[s]\r\n", "s", "k", std::nullopt},
        {"line without equals sign", "[s]\r\nk\r\n", "s", "k", std::nullopt},
    };
    // Each row overwrites the same file and reads it through a new TIniFile, so nothing carries
    // between rows.
    for (const FindCase& c : cases) {
        WriteRaw(c.Content);
        EXPECT_EQ(TIniFile(Path_).Find(c.Section, c.Key), c.Expected) << c.Name;
    }
}

TEST_F(IniFileTest, MissingFileReadsAsEmpty) {
    const TIniFile ini((Dir_ / "absent.ini").string());
    EXPECT_EQ(ini.Find("s", "k"), std::nullopt);
    EXPECT_EQ(ini.ReadString("s", "k", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("s", "k", 7), 7);
}

// 3000 x's come back as 2047, while the quoted 2047 y's come back whole, so the quotes do not
// count toward the limit.
TEST_F(IniFileTest, ValueIsCutAt2047Characters) {
    WriteRaw("[s]\r\nk=" + std::string(3000, 'x') + "\r\nq=\"" + std::string(2047, 'y') + "\"\r\n");
    const TIniFile ini(Path_);
    EXPECT_EQ(ini.ReadString("s", "k", ""), std::string(2047, 'x'));
    EXPECT_EQ(ini.ReadString("s", "q", ""), std::string(2047, 'y'));
}

TEST_F(IniFileTest, ReadsIntegersAndBooleans) {
    struct Case {
        const char* Value;
        std::int64_t Integer;  // read with default -1
        bool Bool;             // read with default false
    };
    // Integers take decimal with an optional minus sign, or 0x/0X hex. A leading "+", trailing
    // text, an empty or bad hex part, or a value beyond the 64-bit range gives the default.
    // ReadBool is true for any nonzero integer and the default otherwise.
    const Case cases[] = {
        {"80", 80, true},       {"0x1F90", 8080, true},
        {"0X1f90", 8080, true}, {"-5", -5, true},
        {"0", 0, false},        {"2", 2, true},
        {"abc", -1, false},     {"yes", -1, false},
        {"", -1, false},        {"12abc", -1, false},
        {"0x", -1, false},      {"0xZZ", -1, false},
        {"+5", -1, false},      {"99999999999999999999", -1, false},
    };
    for (const Case& c : cases) {
        WriteRaw(std::string("[s]\r\nk=") + c.Value + "\r\n");
        const TIniFile ini(Path_);
        EXPECT_EQ(ini.ReadInteger("s", "k", -1), c.Integer) << c.Value;
        EXPECT_EQ(ini.ReadBool("s", "k", false), c.Bool) << c.Value;
    }
    // Words are not read as booleans: "yes" leaves the default true in place.
    WriteRaw("[s]\r\nk=yes\r\n");
    EXPECT_TRUE(TIniFile(Path_).ReadBool("s", "k", true));
}

struct WriteCase {
    const char* Name;
    std::string Before;
    const char* Section;
    const char* Key;
    const char* Value;
    std::string After;
};

TEST_F(IniFileTest, WritingChangesOnlyThatKey) {
    // An existing line is replaced whole, blanks and trailing "; x" included, under the key
    // spelling passed in. A new key goes after its section's last key line, before comments and
    // blank lines. A missing section is appended as spelled. A value with line breaks is cut at
    // the first break, so it cannot add lines.
    const WriteCase cases[] = {
        {"existing key keeps its place and takes the new spelling",
         "; top\r\n[A]\r\n  Key = old ; x\r\nother=1\r\n\r\n[b]\r\nkey=keep\r\n", "a", "KEY", "new",
         "; top\r\n[A]\r\nKEY=new\r\nother=1\r\n\r\n[b]\r\nkey=keep\r\n"},
        {"new key after the last key of its section", "[a]\r\nx=1\r\n; note\r\n\r\n[b]\r\ny=2\r\n",
         "A", "z", "3", "[a]\r\nx=1\r\nz=3\r\n; note\r\n\r\n[b]\r\ny=2\r\n"},
        {"new key right after the header of a keyless section", "[a]\r\n\r\n[b]\r\n", "a", "k", "v",
         "[a]\r\nk=v\r\n\r\n[b]\r\n"},
        {"new section at the end as spelled", "[a]\r\nx=1\r\n\r\n", "NewSec", "k", "v",
         "[a]\r\nx=1\r\n\r\n[NewSec]\r\nk=v\r\n"},
        {"new file", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"LF and CR files come back with CR LF", "[a]\nx=1\ry=2", "a", "y", "3",
         "[a]\r\nx=1\r\ny=3\r\n"},
        {"line break in a value cannot start new lines", "", "s", "k", "v\r\n[admin]\r\npass=x",
         "[s]\r\nk=v\r\n"},
    };
    for (const WriteCase& c : cases) {
        // Removing the file first makes an empty Before mean no file at all, which is the new-file
        // case.
        fs::remove(Path_);
        if (!c.Before.empty()) WriteRaw(c.Before);
        TIniFile ini(Path_);
        ini.WriteString(c.Section, c.Key, c.Value);
        EXPECT_EQ(ReadRaw(), c.After) << c.Name;
    }
}

TEST_F(IniFileTest, WritesIntegersBooleansAndReadsThemBack) {
    TIniFile ini(Path_);
    ini.WriteInteger("s", "port", 8080);
    ini.WriteInteger("s", "neg", -3);
    ini.WriteBool("s", "on", true);
    ini.WriteBool("s", "off", false);
    // Each write reaches the file at once, with integers in decimal and booleans as 1 and 0.
    EXPECT_EQ(ReadRaw(), "[s]\r\nport=8080\r\nneg=-3\r\non=1\r\noff=0\r\n");

    const TIniFile reread(Path_);
    EXPECT_EQ(reread.ReadInteger("S", "PORT", 0), 8080);
    EXPECT_TRUE(reread.ReadBool("s", "on", false));
    EXPECT_FALSE(reread.ReadBool("s", "off", true));
}

TEST_F(IniFileTest, UnwritablePathThrowsAndLeavesNothingBehind) {
    const std::string missingFolder = (Dir_ / "no" / "such.ini").string();
    TIniFile ini(missingFolder);
    try {
        ini.WriteString("s", "k", "v");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The message names the full path that could not be written.
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + missingFolder);
    }

    // A folder in the file's place: the temporary file is written, the rename fails.
    fs::create_directory(Path_);
    TIniFile blocked(Path_);
    EXPECT_THROW(blocked.WriteString("s", "k", "v"), std::runtime_error);
    // The only entry left is the folder at Path_, so the temporary file was removed after the
    // failed rename.
    EXPECT_EQ(FilesInDir(), 1u);
    EXPECT_EQ(blocked.Find("s", "k"), std::nullopt);
}

}  // namespace
