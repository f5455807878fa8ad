/*
 * Checks three HTTP helpers: the date text, the content type chosen from a file name, and the
 * mapping of a request path onto a file in a document folder. The path tests use a real folder
 * made with mkdtemp.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/http/document_path.h"
#include "platform/http/http_date.h"

namespace {

TEST(HttpDate, WritesRfc1123FormWithoutZone) {
    EXPECT_EQ(HttpDate(784111777), "Sun, 06 Nov 1994 08:49:37");
    EXPECT_EQ(HttpDate(0), "Thu, 01 Jan 1970 00:00:00");
    EXPECT_EQ(HttpDate(4102444799), "Thu, 31 Dec 2099 23:59:59");
}

TEST(ContentTypeForFile, ByLowerCasedExtension) {
    // Only the extension of the last path segment counts, so a dot in a folder name, as in
    // dir.htm/file, gives the binary type.
    const std::pair<const char*, const char*> cases[] = {
        {"a.htm", "text/html"},        {"a.HTML", "text/html"},  {"p.gif", "image/gif"},
        {"p.Bmp", "image/bmp"},        {"p.jpg", "image/jpeg"},  {"p.JPEG", "image/jpeg"},
        {"r.txt", "text/plain"},       {"s.mp3", "application/binary"},
        {"noext", "application/binary"}, {"dir.htm/file", "application/binary"},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(ContentTypeForFile(name), type) << name;
}

class DocumentPathTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qv-docpath-XXXXXX";
        Root = mkdtemp(pattern);
        std::filesystem::create_directories(Root + "/Rock");
        std::ofstream(Root + "/Rock/Song.MP3") << "x";
        std::ofstream(Root + "/index.html") << "x";
    }
    void TearDown() override { std::filesystem::remove_all(Root); }
    std::string Root;
};

TEST_F(DocumentPathTest, MapsOntoTheDocumentFolder) {
    // Lookup ignores letter case and returns the file's own spelling. A path without a leading
    // slash also works, and / maps to index.html.
    const std::pair<std::string, std::string> found[] = {
        {"/Rock/Song.MP3", "/Rock/Song.MP3"},
        {"/rock/song.mp3", "/Rock/Song.MP3"},
        {"Rock/Song.MP3", "/Rock/Song.MP3"},
        {"/", "/index.html"},
    };
    for (const auto& [path, file] : found) {
        EXPECT_EQ(MapDocumentPath(Root, path), Root + file) << path;
        // A trailing slash on the folder must not change the result.
        EXPECT_EQ(MapDocumentPath(Root + "/", path), Root + file) << path;
    }
}

TEST_F(DocumentPathTest, MapsNothingOutsideOrMissing) {
    // A .. segment is refused even when it would stay inside the folder. Folders, with or without
    // a slash, and missing files also give nothing.
    for (const char* path : {"/Rock/../Rock/Song.MP3", "/..", "/Rock/", "/Rock", "/missing.txt"})
        EXPECT_FALSE(MapDocumentPath(Root, path)) << path;
    // An empty document folder must not become the file-system root.
    EXPECT_FALSE(MapDocumentPath("", "/etc/hostname"));
}

}  // namespace
