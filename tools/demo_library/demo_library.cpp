#include "tools/demo_library/demo_library.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/file_lookup.h"
#include "platform/unique_fd.h"
#include "tools/demo_library/mp3_frames.h"

namespace {

constexpr const char* kArtist = "The Quaverly Demo Band";
constexpr const char* kYear = "2026";
constexpr const char* kComment = "Made by Quaverly";
constexpr unsigned char kGenreOther = 12;
constexpr const char* kSettingsFileName = "zo3dodaer.ini";
constexpr const char* kPlaylistPath = "Favourites.m3u";

struct TDemoSong {
    const char* Path;   // from the library's top
    const char* Title;  // nullptr: the file has no tag, so its name is its title
    const char* Album;
    double Seconds;
};

// Names with blanks and an "&" so that browsing the demo shows URL encoding at
// work; one untagged song shows the title falling back to the file name.
constexpr std::array<TDemoSong, 10> kSongs = {{
    {"Morning Walk/01 Sunrise.mp3", "Sunrise", "Morning Walk", 3.0},
    {"Morning Walk/02 Dew & Grass.mp3", "Dew & Grass", "Morning Walk", 2.5},
    {"Morning Walk/03 Birdsong.mp3", "Birdsong", "Morning Walk", 3.5},
    {"Evening Tunes/01 Slow Dusk.mp3", "Slow Dusk", "Evening Tunes", 4.0},
    {"Evening Tunes/02 Lanterns.mp3", "Lanterns", "Evening Tunes", 3.0},
    {"Evening Tunes/03 Untitled Sketch.mp3", nullptr, nullptr, 2.0},
    {"Rainy Day/01 Puddles.mp3", "Puddles", "Rainy Day", 2.5},
    {"Rainy Day/02 Window Seat.mp3", "Window Seat", "Rainy Day", 3.0},
    {"Welcome.mp3", "Welcome to Quaverly", "Quaverly Singles", 2.0},
    {"Short Jingle.mp3", "Short Jingle", "Quaverly Singles", 1.5},
}};

// Stored playlists name songs by their path from the library's top.
constexpr std::array<const char*, 3> kFavourites = {
    "/Morning Walk/01 Sunrise.mp3",
    "/Morning Walk/02 Dew & Grass.mp3",
    "/Welcome.mp3",
};

std::string JoinPath(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string SongFileContent(const TDemoSong& song) {
    std::string content = MakeMp3Frames(song.Seconds);
    if (song.Title != nullptr) {
        content += MakeId3v1Tag(song.Title, kArtist, song.Album, kYear, kComment, kGenreOther);
    }
    return content;
}

std::string PlaylistContent() {
    std::string content = "#EXTM3U\r\n";
    for (const char* line : kFavourites) {
        content += line;
        content += "\r\n";
    }
    return content;
}

void WriteAll(int fd, std::string_view content, const std::string& path) {
    while (!content.empty()) {
        ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) throw std::system_error(errno, std::generic_category(), "write " + path);
        content.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Settings are flushed before they get their final name, so a crash never
// leaves a half-written settings file; songs need no such care.
enum class TFlush { No, ToDisk };

// Writes content to a new file; false, touching nothing, when the name is taken.
// A file that fails halfway is removed, so that the next run makes it again.
bool WriteNewFile(const std::string& path, std::string_view content, TFlush flush) {
    TUniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd.Valid()) {
        if (errno == EEXIST) return false;
        throw std::system_error(errno, std::generic_category(), "create " + path);
    }
    try {
        WriteAll(fd.Get(), content, path);
        if (flush == TFlush::ToDisk && ::fsync(fd.Get()) != 0) {
            throw std::system_error(errno, std::generic_category(), "flush " + path);
        }
    } catch (...) {
        fd.Reset();
        ::unlink(path.c_str());
        throw;
    }
    return true;
}

std::string AbsoluteFolder(const std::string& folder) {
    std::string path = std::filesystem::absolute(folder).lexically_normal().string();
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string SettingsText(const std::string& libraryFolder, int port) {
    std::string text;
    auto line = [&text](std::string_view content) {
        text += content;
        text += "\r\n";
    };
    line("[config]");
    line("ServerName=Quaverly Demo");
    line("RoutePath=" + AbsoluteFolder(libraryFolder));
    line("Port=" + std::to_string(port));
    line("AutoStart=1");
    line("[Advanced]");
    line("MusicTypes=MP3;OGG");
    line("OtherTypes=M3U");
    line("[DefHTML]");
    line("ID3v1=1");
    line("ID3Tag=%2 - %1 - %3 (%s)");
    return text;
}

// Removes the file when it goes out of scope, unless it was handed on.
class TTempFile {
  public:
    explicit TTempFile(std::string path) : Path_(std::move(path)) {}
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile() {
        if (!Path_.empty()) ::unlink(Path_.c_str());
    }
    const std::string& Path() const { return Path_; }
    void Release() { Path_.clear(); }

  private:
    std::string Path_;
};

}  // namespace

std::vector<std::string> CreateDemoLibrary(const std::string& folder) {
    std::vector<std::string> created;
    auto create = [&](const std::string& relativePath, const std::string& content) {
        std::string path = JoinPath(folder, relativePath);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (WriteNewFile(path, content, TFlush::No)) created.push_back(relativePath);
    };
    for (const TDemoSong& song : kSongs) {
        // Making a few kilobytes of frames costs less than a look at the disk.
        create(song.Path, SongFileContent(song));
    }
    create(kPlaylistPath, PlaylistContent());
    return created;
}

bool WriteDemoSettingsIfMissing(const std::string& appDir, const std::string& libraryFolder,
                                int port) {
    std::string path = DataFilePath(appDir, kSettingsFileName);
    if (FileExistsNoCase(path)) return false;

    TTempFile temp(path + ".new");
    ::unlink(temp.Path().c_str());  // a leftover of an interrupted run
    if (!WriteNewFile(temp.Path(), SettingsText(libraryFolder, port), TFlush::ToDisk)) {
        throw std::system_error(EEXIST, std::generic_category(), "create " + temp.Path());
    }
    if (::rename(temp.Path().c_str(), path.c_str()) != 0) {
        throw std::system_error(errno, std::generic_category(), "rename to " + path);
    }
    temp.Release();
    return true;
}
