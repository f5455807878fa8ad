/*
 * Tests how settings are read from and written to the ini file and the IP list in a temporary
 * application folder. ReadIni fills a TSettings from both files, WriteIni rewrites the ini while
 * keeping lines it does not know, WriteIPList replaces the list file, and StoreSupervisorPassword
 * changes only the password line. Cases cover defaults, section name spelling, numbers that fail
 * to parse, the RoutePath split, password conversion and file names that differ in case.
 */
#include "config/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "config/password_verifier.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qv_settings_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The trailing slash lets every path be formed by appending a file name.
        AppDir_ = pattern + "/";
    }
    // remove_all without an error_code throws if the folder cannot be removed.
    void TearDown() override { fs::remove_all(AppDir_); }

    void WriteRaw(const std::string& name, const std::string& content) const {
        std::ofstream(AppDir_ + name, std::ios::binary) << content;
    }
    std::string ReadRaw(const std::string& name) const {
        std::ifstream in(AppDir_ + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Writes the ini under its usual lower-case name and reads it into fresh defaults.
    TSettings ReadFrom(const std::string& ini) const {
        WriteRaw("zo3dodaer.ini", ini);
        TSettings settings;
        ReadIni(AppDir_, settings);
        return settings;
    }
    std::vector<std::string> SectionHeaders(const std::string& name) const {
        std::vector<std::string> headers;
        std::istringstream in(ReadRaw(name));
        // getline splits on LF only, so each header keeps its CR, which is why the expected
        // headers end in \r.
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("[")) headers.push_back(line);
        }
        return headers;
    }

    std::string AppDir_;
};

TEST_F(SettingsTest, DefaultsWithoutAnyFile) {
    TSettings settings;
    settings.DocDir = "stale";
    settings.RootList = {"stale"};
    settings.AddressList = {"stale"};
    settings.SupervisorPassword = "stale";
    // Stale values must be cleared: with no files, every field returns to its default and reading
    // creates no ini.
    ReadIni(AppDir_, settings);

    EXPECT_EQ(settings.SupervisorUser, "");
    EXPECT_EQ(settings.SupervisorPassword, "");
    EXPECT_FALSE(settings.SupervisorPasswordStored);
    EXPECT_FALSE(VerifyPassword(settings.SupervisorPassword, ""));
    EXPECT_FALSE(settings.RequirePW);
    EXPECT_EQ(settings.AccessUser, "");
    EXPECT_EQ(settings.AccessPW, "");
    EXPECT_EQ(settings.ServerName, "DO3 Vudizu");
    EXPECT_EQ(settings.DocDir, "");
    EXPECT_THAT(settings.RootList, IsEmpty());
    EXPECT_EQ(settings.Port, "80");
    EXPECT_FALSE(settings.AutoStart);
    EXPECT_TRUE(settings.DefAllow);
    EXPECT_EQ(settings.MusicTypes, "MP3;OGG");
    EXPECT_EQ(settings.OtherTypes, "M3U");
    EXPECT_EQ(settings.InvisTypes, "JPG;GIF;BMP");
    // FileTypes is the music and other types joined by a semicolon, here MP3;OGG and M3U.
    EXPECT_EQ(settings.FileTypes, "MP3;OGG;M3U");
    EXPECT_TRUE(settings.Download);
    EXPECT_TRUE(settings.Listen);
    EXPECT_FALSE(settings.ID3v1);
    EXPECT_EQ(settings.ID3Tag, "%2 - %1 - %3 (%s)");
    EXPECT_THAT(settings.AddressList, IsEmpty());
    EXPECT_FALSE(fs::exists(AppDir_ + "zo3dodaer.ini"));
}

TEST_F(SettingsTest, ReadsEveryKeyWhateverTheHeaderSpelling) {
    // Section names match in any case, so both rows of spellings must give the same settings; the
    // user key fills SupervisorUser and RoutePath fills DocDir.
    const char* spellings[][5] = {
        {"admin", "config", "IP", "Advanced", "DefHTML"},
        {"ADMIN", "Config", "ip", "ADVANCED", "defhtml"},
    };
    for (const auto& s : spellings) {
        const TSettings settings =
            ReadFrom(std::string("[") + s[0] +
                     "]\r\nuser=boss\r\nRequirePW=1\r\nAccessUser=guest\r\n"
                     "AccessPW=open\r\n[" +
                     s[1] +
                     "]\r\nServerName=Den\r\nRoutePath=/m\r\nPort=8000\r\n"
                     "AutoStart=1\r\n[" +
                     s[2] + "]\r\nDefAllow=0\r\n[" + s[3] +
                     "]\r\nMusicTypes=MP3\r\n"
                     "OtherTypes=PLS\r\nInvisTypes=PNG\r\nDownload=0\r\nListen=0\r\n[" +
                     s[4] + "]\r\nID3v1=1\r\nID3Tag=%1\r\n");
        SCOPED_TRACE(s[0]);
        EXPECT_EQ(settings.SupervisorUser, "boss");
        EXPECT_TRUE(settings.RequirePW);
        EXPECT_EQ(settings.AccessUser, "guest");
        EXPECT_EQ(settings.AccessPW, "open");
        EXPECT_EQ(settings.ServerName, "Den");
        EXPECT_EQ(settings.DocDir, "/m");
        EXPECT_EQ(settings.Port, "8000");
        EXPECT_TRUE(settings.AutoStart);
        EXPECT_FALSE(settings.DefAllow);
        EXPECT_EQ(settings.FileTypes, "MP3;PLS");
        EXPECT_EQ(settings.InvisTypes, "PNG");
        EXPECT_FALSE(settings.Download);
        EXPECT_FALSE(settings.Listen);
        EXPECT_TRUE(settings.ID3v1);
        EXPECT_EQ(settings.ID3Tag, "%1");
    }
}

TEST_F(SettingsTest, NumbersThatAreNotNumbersGiveDefaults) {
    struct Case {
        const char* Port;
        const char* RequirePW;
        const char* ExpectedPort;
        bool ExpectedRequirePW;
    };
    // Port accepts hex, as 0x1F90 gives 8080, and a trailing blank, but falls back to 80 for text
    // or nothing; any nonzero RequirePW such as 2 counts as true, while non-numbers count as
    // false.
    const Case cases[] = {
        {"0x1F90", "2", "8080", true},
        {"abc", "yes", "80", false},
        {"", "", "80", false},
        {"8080 ", "0", "8080", false},
    };
    for (const Case& c : cases) {
        const TSettings settings = ReadFrom(std::string("[admin]\r\nRequirePW=") + c.RequirePW +
                                            "\r\n[Config]\r\nPort=" + c.Port + "\r\n");
        EXPECT_EQ(settings.Port, c.ExpectedPort) << c.Port;
        EXPECT_EQ(settings.RequirePW, c.ExpectedRequirePW) << c.RequirePW;
    }
}

TEST_F(SettingsTest, RoutePathGivesFirstRootAndExtraRoots) {
    struct Case {
        const char* RoutePath;
        const char* DocDir;
        std::vector<std::string> RootList;
        const char* Stored;  // RoutePath after WriteIni
    };
    // The first part becomes DocDir and later parts become RootList up to the first empty part, so
    // C:\Music;;E:\Extra keeps no extra root; blanks are kept, the quotes are dropped, and
    // WriteIni joins DocDir and the roots with semicolons.
    const Case cases[] = {
        {"C:\\Music;D:\\More;E:\\Extra",
         "C:\\Music",
         {"D:\\More", "E:\\Extra"},
         "C:\\Music;D:\\More;E:\\Extra"},
        {"C:\\Music;D:\\More", "C:\\Music", {"D:\\More"}, "C:\\Music;D:\\More"},
        {"C:\\Music;;E:\\Extra", "C:\\Music", {}, "C:\\Music"},
        {"C:\\Music;", "C:\\Music", {}, "C:\\Music"},
        {" /a ; /b ", " /a ", {" /b "}, " /a ; /b "},
        {";/b", "", {"/b"}, ";/b"},
        {"", "", {}, ""},
    };
    for (const Case& c : cases) {
        TSettings settings =
            ReadFrom(std::string("[config]\r\nRoutePath=\"") + c.RoutePath + "\"\r\n");
        EXPECT_EQ(settings.DocDir, c.DocDir) << c.RoutePath;
        EXPECT_EQ(settings.RootList, c.RootList) << c.RoutePath;

        // Each case rewrites the file it just read, so the stored RoutePath shows what the round
        // trip keeps.
        WriteIni(AppDir_, settings);
        EXPECT_THAT(ReadRaw("zo3dodaer.ini"),
                    HasSubstr(std::string("\r\nRoutePath=") + c.Stored + "\r\n"))
            << c.RoutePath;
    }
}

TEST_F(SettingsTest, WriteIniOnNewFileGroupsKeysInFiveSections) {
    TSettings settings;
    settings.SupervisorUser = "admin";
    settings.SupervisorPassword = MakePasswordVerifier("pw");
    settings.DocDir = "/music";
    settings.Port = "8080";
    WriteIni(AppDir_, settings);

    // A new file gets the five sections in this order, with a verifier rather than plain text
    // after pass=.
    EXPECT_THAT(SectionHeaders("zo3dodaer.ini"),
                ElementsAre("[admin]\r", "[config]\r", "[IP]\r", "[Advanced]\r", "[DefHTML]\r"));
    const std::string file = ReadRaw("zo3dodaer.ini");
    EXPECT_THAT(file, HasSubstr("[admin]\r\nuser=admin\r\npass=$argon2id$"));
    EXPECT_THAT(file, HasSubstr("\r\nRequirePW=0\r\nAccessUser=\r\nAccessPW=\r\n[config]\r\n"
                                "ServerName=DO3 Vudizu\r\nRoutePath=/music\r\nPort=8080\r\n"
                                "AutoStart=0\r\n[IP]\r\nDefAllow=1\r\n[Advanced]\r\n"
                                "MusicTypes=MP3;OGG\r\nOtherTypes=M3U\r\nInvisTypes=JPG;GIF;BMP\r\n"
                                "Download=1\r\nListen=1\r\n[DefHTML]\r\nID3v1=0\r\n"
                                "ID3Tag=%2 - %1 - %3 (%s)\r\n"));
    EXPECT_TRUE(file.ends_with("(%s)\r\n"));

    TSettings reread;
    ReadIni(AppDir_, reread);
    // The verifier is read back as stored, not hashed a second time.
    EXPECT_EQ(reread.SupervisorPassword, settings.SupervisorPassword);
    EXPECT_EQ(reread.Port, "8080");
    EXPECT_EQ(reread.DocDir, "/music");
}

TEST_F(SettingsTest, WriteIniStoresPortAsNumber) {
    // Port is stored as a number, so anything that does not parse whole, such as 80x, is written
    // as the default 80.
    const std::pair<const char*, const char*> cases[] = {
        {"8080", "Port=8080"}, {"abc", "Port=80"}, {"", "Port=80"}, {"80x", "Port=80"}};
    for (const auto& [port, stored] : cases) {
        TSettings settings;
        settings.Port = port;
        WriteIni(AppDir_, settings);
        EXPECT_THAT(ReadRaw("zo3dodaer.ini"), HasSubstr(std::string("\r\n") + stored + "\r\n"))
            << port;
    }
}

TEST_F(SettingsTest, WriteIniKeepsWhatItDoesNotKnow) {
    // The hand-written comment, the unknown key and the Extra section survive; the lower-case port
    // key is rewritten as Port in its place, and the four sections missing from the file are
    // added, giving 6 headers.
    const std::string before =
        "; written by hand\r\n[config]\r\nTheme=dark\r\nport=81\r\n\r\n[Extra]\r\nX=1\r\n";
    TSettings settings = ReadFrom(before);
    WriteIni(AppDir_, settings);

    const std::string after = ReadRaw("zo3dodaer.ini");
    EXPECT_TRUE(after.starts_with("; written by hand\r\n[config]\r\nTheme=dark\r\nPort=81\r\n"))
        << after;
    EXPECT_THAT(after, HasSubstr("\r\n[Extra]\r\nX=1\r\n"));
    EXPECT_EQ(SectionHeaders("zo3dodaer.ini").size(), 6u);
}

TEST_F(SettingsTest, WriteIniToMissingFolderNamesTheFile) {
    const std::string missing = AppDir_ + "gone/";
    // A write that cannot open the file throws runtime_error naming the full path.
    try {
        WriteIni(missing, TSettings{});
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + missing + "zo3dodaer.ini");
    }
}

TEST_F(SettingsTest, PlainStoredPasswordBecomesVerifier) {
    // A plain pass value is replaced in memory by a verifier and flagged as stored, but the file
    // keeps the plain text until WriteIni runs.
    TSettings settings = ReadFrom("[admin]\r\nuser=boss\r\npass=letmein\r\n");
    EXPECT_TRUE(settings.SupervisorPasswordStored);
    EXPECT_TRUE(IsPasswordVerifier(settings.SupervisorPassword));
    EXPECT_TRUE(VerifyPassword(settings.SupervisorPassword, "letmein"));
    EXPECT_FALSE(VerifyPassword(settings.SupervisorPassword, "wrong"));
    // Reading alone does not touch the file.
    EXPECT_THAT(ReadRaw("zo3dodaer.ini"), HasSubstr("pass=letmein\r\n"));

    // After WriteIni no plain text remains and the same verifier reads back, so verifying still
    // works.
    WriteIni(AppDir_, settings);
    const std::string file = ReadRaw("zo3dodaer.ini");
    EXPECT_THAT(file, Not(HasSubstr("letmein")));
    EXPECT_THAT(file, HasSubstr("pass=" + settings.SupervisorPassword + "\r\n"));

    TSettings reread;
    ReadIni(AppDir_, reread);
    EXPECT_EQ(reread.SupervisorPassword, settings.SupervisorPassword);
    EXPECT_TRUE(VerifyPassword(reread.SupervisorPassword, "letmein"));
}

TEST_F(SettingsTest, StoredEmptyPasswordCountsAsNone) {
    // An emptied pass line must not open the supervisor pages to everyone.
    const TSettings settings = ReadFrom("[admin]\r\npass=\r\n");
    // An empty pass leaves the password not stored, and its value verifies nothing, not even an
    // empty string.
    EXPECT_FALSE(settings.SupervisorPasswordStored);
    EXPECT_FALSE(VerifyPassword(settings.SupervisorPassword, ""));
}

TEST_F(SettingsTest, AbsentPasswordIsNeverWritten) {
    // Writing "pass=" would later read back as a plain, empty password.
    TSettings settings = ReadFrom("[admin]\r\nuser=boss\r\n");
    WriteIni(AppDir_, settings);
    EXPECT_THAT(ReadRaw("zo3dodaer.ini"), Not(HasSubstr("pass")));
}

TEST_F(SettingsTest, ReadsAddressListByTheTextFileRule) {
    struct Case {
        const char* Name;
        std::string Content;
        std::vector<std::string> Expected;
    };
    // Entries are split at CR LF only: a lone LF stays inside an entry, an empty line gives an
    // empty entry, a last line without an end still counts, and blanks are kept.
    const Case cases[] = {
        {"CR LF lines with an empty one",
         "10.0.0.\r\n\r\n192.168.1.5\r\n",
         {"10.0.0.", "", "192.168.1.5"}},
        {"LF only is one entry", "10.0.0.\n192.168.1.5\n", {"10.0.0.\n192.168.1.5\n"}},
        {"no line end at the end", "10.0.0.7", {"10.0.0.7"}},
        {"blanks kept", " 10.0.0. \r\n", {" 10.0.0. "}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        WriteRaw("IPList.txt", c.Content);
        TSettings settings;
        ReadIni(AppDir_, settings);
        EXPECT_EQ(settings.AddressList, c.Expected) << c.Name;
    }
}

TEST_F(SettingsTest, WriteIPListReplacesTheFile) {
    // The old entries are gone after the write, and an empty list leaves an empty file rather than
    // none.
    WriteRaw("IPList.txt", "old\r\nentries\r\nhere\r\n");
    TSettings settings;
    settings.AddressList = {"10.0.0.", "", "192.168.1.5"};
    WriteIPList(AppDir_, settings);
    EXPECT_EQ(ReadRaw("IPList.txt"), "10.0.0.\r\n\r\n192.168.1.5\r\n");

    settings.AddressList.clear();
    WriteIPList(AppDir_, settings);
    EXPECT_EQ(ReadRaw("IPList.txt"), "");
}

TEST_F(SettingsTest, DataFilesAreFoundWhateverTheirCase) {
    // Existing files are found whatever their case and rewritten under their own names, so no
    // second file with the usual name appears; the upper-case section and key are read, and the
    // key is rewritten as ServerName.
    WriteRaw("ZO3DODAER.INI", "[CONFIG]\r\nSERVERNAME=Loud\r\n");
    WriteRaw("IPLIST.TXT", "10.1.\r\n");
    TSettings settings;
    ReadIni(AppDir_, settings);
    EXPECT_EQ(settings.ServerName, "Loud");
    EXPECT_THAT(settings.AddressList, ElementsAre("10.1."));

    settings.AddressList.push_back("10.2.");
    WriteIni(AppDir_, settings);
    WriteIPList(AppDir_, settings);
    EXPECT_FALSE(fs::exists(AppDir_ + "zo3dodaer.ini"));
    EXPECT_FALSE(fs::exists(AppDir_ + "IPList.txt"));
    EXPECT_THAT(ReadRaw("ZO3DODAER.INI"), HasSubstr("[CONFIG]\r\nServerName=Loud\r\n"));
    EXPECT_EQ(ReadRaw("IPLIST.TXT"), "10.1.\r\n10.2.\r\n");
}

TEST_F(SettingsTest, NewFilesGetTheirUsualNames) {
    // With no files present, the names zo3dodaer.ini and IPList.txt are used.
    TSettings settings;
    settings.AddressList = {"10.1."};
    WriteIni(AppDir_, settings);
    WriteIPList(AppDir_, settings);
    EXPECT_TRUE(fs::exists(AppDir_ + "zo3dodaer.ini"));
    EXPECT_TRUE(fs::exists(AppDir_ + "IPList.txt"));
}

}  // namespace

namespace {

TEST_F(SettingsTest, StoringThePasswordReplacesOnlyThePlainText) {
    // Unlike WriteIni, which stores Port as a number, StoreSupervisorPassword leaves 0x1F90 as
    // written and replaces only the plain pass line; the plain flag set on reading is clear once
    // the verifier is read back.
    TSettings settings =
        ReadFrom("[admin]\r\nuser=boss\r\npass=letmein\r\n[config]\r\nPort=0x1F90\r\n");
    ASSERT_TRUE(settings.SupervisorPasswordWasPlain);
    StoreSupervisorPassword(AppDir_, settings);
    const std::string file = ReadRaw("zo3dodaer.ini");
    EXPECT_THAT(file, Not(HasSubstr("letmein")));
    EXPECT_THAT(file, HasSubstr("[admin]\r\nuser=boss\r\npass=$argon2id$"));
    EXPECT_THAT(file, HasSubstr("Port=0x1F90\r\n"));  // everything else as written
    TSettings reread;
    ReadIni(AppDir_, reread);
    EXPECT_FALSE(reread.SupervisorPasswordWasPlain);
    EXPECT_TRUE(VerifyPassword(reread.SupervisorPassword, "letmein"));
}

}  // namespace
