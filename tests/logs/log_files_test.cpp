/*
 * Tests AppendLogLine, which adds one line per call to the access, request or search log in the
 * app folder. Each line is the local short date, the long time, the client address and the text,
 * joined by "|" and ended by CRLF. Access and request text is percent-decoded, while search text
 * is written as it came. A log is created on first use, is reused under whatever case its name
 * already has, and a failed open throws std::system_error.
 */
#include "admin/logs/log_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "library/text/text_helpers.h"
#include "platform/file_lookup.h"
#include "platform/locale_text.h"

namespace {

namespace fs = std::filesystem;

class LogFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qv_logs_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        Dir_ = tmpl;
        // The trailing "/" matters because expected paths are built as AppDir_ + name.
        AppDir_ = Dir_.string() + "/";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(Dir_, ec);
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Dir_)) names.push_back(e.path().filename());
        return names;
    }

    fs::path Dir_;
    std::string AppDir_;
};

TEST_F(LogFilesTest, LineHoldsDateTimeAddressAndText) {
    struct Case {
        TLogFile log;
        std::string newName;
        std::string text;
        std::string field3;
    };
    const std::vector<Case> cases = {
        {TLogFile::Access, "zo3dodaer.log", "/My%20Music/Song.mp3", "/My Music/Song.mp3"},
        {TLogFile::Request, "mp3Reqst.log", "/A%20%26%20B/x%231.mp3", "/A & B/x#1.mp3"},
        // The search log keeps the posted body as it came.
        {TLogFile::Search, "mp3Search.log", "/search song=blue+moon&B1=submit",
         "/search song=blue+moon&B1=submit"},
    };
    // The expected line is built with the same LocalShortDate and LocalLongTime helpers, so the
    // test holds in any time zone.
    const std::time_t when = 1009836930;  // a fixed moment, so date and time are known
    for (const auto& c : cases) {
        AppendLogLine(AppDir_, c.log, "10.0.0.7", c.text, when);
        const std::string expected =
            LocalShortDate(when) + "|" + LocalLongTime(when) + "|10.0.0.7|" + c.field3 + "\r\n";
        EXPECT_EQ(Read(c.newName), expected) << c.newName;
        // The address is field 2 of the line, counting from 0.
        EXPECT_EQ(GetField(expected, '|', 2), "10.0.0.7");
    }
    // Each log kind writes to its own file, and nothing else is created.
    EXPECT_EQ(Names().size(), 3u);
}

TEST_F(LogFilesTest, LinesAppendAndADeletedLogStartsAgain) {
    AppendLogLine(AppDir_, TLogFile::Access, "1.2.3.4", "/a", 0);
    AppendLogLine(AppDir_, TLogFile::Access, "1.2.3.4", "/b", 0);
    const std::string prefix = LocalShortDate(0) + "|" + LocalLongTime(0) + "|1.2.3.4|";
    EXPECT_EQ(Read("zo3dodaer.log"), prefix + "/a\r\n" + prefix + "/b\r\n");

    fs::remove(Dir_ / "zo3dodaer.log");
    // After the file is deleted, the next line creates it again, holding only that line.
    AppendLogLine(AppDir_, TLogFile::Access, "1.2.3.4", "/c", 0);
    EXPECT_EQ(Read("zo3dodaer.log"), prefix + "/c\r\n");
}

TEST_F(LogFilesTest, AnExistingLogIsFoundWhateverItsCase) {
    // A new request log is created as mp3Reqst.log; readers ask for mp3reqst.log.
    AppendLogLine(AppDir_, TLogFile::Request, "1.1.1.1", "/x", 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"mp3Reqst.log"});
    // DataFilePath finds the existing file although it is asked for under the lowercase name.
    EXPECT_EQ(DataFilePath(AppDir_, kRequestLogName), AppDir_ + "mp3Reqst.log");

    // A log left under another case is appended to, not shadowed.
    fs::rename(Dir_ / "mp3Reqst.log", Dir_ / "MP3REQST.LOG");
    // The log now exists only in upper case: the line is appended there and no second file in
    // another case is made.
    AppendLogLine(AppDir_, TLogFile::Request, "1.1.1.1", "/y", 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"MP3REQST.LOG"});
    EXPECT_EQ(LogFilePath(AppDir_, TLogFile::Request), AppDir_ + "MP3REQST.LOG");
    const std::string prefix = LocalShortDate(0) + "|" + LocalLongTime(0) + "|1.1.1.1|";
    EXPECT_EQ(Read("MP3REQST.LOG"), prefix + "/x\r\n" + prefix + "/y\r\n");
}

TEST_F(LogFilesTest, AWriteErrorThrows) {
    // A folder in the log's place cannot be opened for appending.
    fs::create_directories(Dir_ / "mp3Search.log");
    EXPECT_THROW(AppendLogLine(AppDir_, TLogFile::Search, "1.1.1.1", "/x", 0), std::system_error);
}

}  // namespace
