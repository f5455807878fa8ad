#include "search/search_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <cerrno>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>

#include "library/text/text_helpers.h"
#include "platform/file_lookup.h"
#include "platform/text_file.h"
#include "platform/unique_fd.h"
#include "search/cache_text.h"
#include "search/tags/song_tags.h"

namespace {

// Pending events run whenever the line count is a multiple of this.
constexpr std::size_t kLinesPerYield = 10;
constexpr std::size_t kWriteChunk = 1 << 20;

void ShowStatus(TAppState& state, const std::string& text) {
    if (state.View) state.View->ShowStatus(1, text);
}

void ShowMessage(TAppState& state, const std::string& text) {
    if (state.View) state.View->ShowMessage(text);
}

asio::awaitable<void> YieldToLoop() {
    co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

// An open folder listing, closed on every way out of the walk of that folder,
// including the destruction of a suspended walk when the loop goes away.
class TDirHandle {
  public:
    explicit TDirHandle(const std::string& path) : Dir_(::opendir(path.c_str())) {}
    ~TDirHandle() {
        if (Dir_) ::closedir(Dir_);
    }
    TDirHandle(const TDirHandle&) = delete;
    TDirHandle& operator=(const TDirHandle&) = delete;

    explicit operator bool() const { return Dir_ != nullptr; }
    int Fd() const { return ::dirfd(Dir_); }
    // The next entry's name and type; false at the end (a read error ends the listing too).
    bool Next(std::string& name, unsigned char& type) {
        const dirent* entry = ::readdir(Dir_);
        if (!entry) return false;
        name = entry->d_name;
        type = entry->d_type;
        return true;
    }

  private:
    DIR* Dir_;
};

// Removes a temporary file unless it was renamed into place.
class TTempFileGuard {
  public:
    explicit TTempFileGuard(std::string path) : Path_(std::move(path)) {}
    ~TTempFileGuard() {
        if (!Committed_) ::unlink(Path_.c_str());
    }
    TTempFileGuard(const TTempFileGuard&) = delete;
    TTempFileGuard& operator=(const TTempFileGuard&) = delete;
    void Commit() { Committed_ = true; }

  private:
    std::string Path_;
    bool Committed_ = false;
};

[[noreturn]] void ThrowFileError(const std::string& path) {
    throw std::system_error(errno, std::generic_category(), "Unable to write " + path);
}

void WriteAll(int fd, std::string_view data, const std::string& path) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowFileError(path);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// One rebuild's walk over the roots. Settings are taken once at the start, so
// settings read again while the walk yields do not mix two libraries.
class TCacheWalk {
  public:
    explicit TCacheWalk(TAppState& state) : State_(state), ReadTags_(state.Settings.ID3v1) {}

    // Walks `diskPath`, recording its entries with `folder` as their folder
    // text; subfolders are walked where they stand in the listing.
    asio::awaitable<void> Assimilate(std::string folder, std::string diskPath);

    bool AnyFolderWalked() const { return AnyFolderWalked_; }

  private:
    struct TFolderId {
        dev_t Dev;
        ino_t Ino;
    };
    // A folder linked back to one of its own parents would be walked forever.
    bool IsAncestor(const struct stat& st) const {
        for (const TFolderId& id : Ancestors_)
            if (id.Dev == st.st_dev && id.Ino == st.st_ino) return true;
        return false;
    }

    TAppState& State_;
    const bool ReadTags_;
    bool AnyFolderWalked_ = false;
    std::vector<TFolderId> Ancestors_;
};

asio::awaitable<void> TCacheWalk::Assimilate(std::string folder, std::string diskPath) {
    TDirHandle dir(diskPath);
    struct stat self {};
    if (!dir || ::fstat(dir.Fd(), &self) != 0) {
        // Only a missing first root is worth telling; later failures pass in silence.
        if (State_.SongList.empty()) ShowStatus(State_, "Directory not found.");
        co_return;
    }
    if (IsAncestor(self)) co_return;
    AnyFolderWalked_ = true;
    Ancestors_.push_back({self.st_dev, self.st_ino});

    std::string name;
    unsigned char type = DT_UNKNOWN;
    while (dir.Next(name, type)) {
        const std::size_t count = State_.SongList.size();
        if (count % kLinesPerYield == 0) {
            ShowStatus(State_, "Building Search " + std::to_string(count));
            co_await YieldToLoop();
        }
        if (name.empty() || name.front() == '.') continue;

        struct stat st {};
        const bool isFolder = type == DT_DIR;
        // Folders need no size; links and unknown types need to know what they point to.
        if (!isFolder && ::fstatat(dir.Fd(), name.c_str(), &st, 0) != 0) continue;
        if (isFolder || S_ISDIR(st.st_mode)) {
            State_.SongList.push_back(name + "|" + std::string(kFolderMark) + "|" + folder);
            co_await Assimilate(folder + "/" + name, JoinPath(diskPath, name, '/'));
            continue;
        }
        // Pipes and devices are no songs, and opening one for its tag could block.
        if (!S_ISREG(st.st_mode)) continue;
        std::string line =
            name + "|" + FormatSize(static_cast<std::uint64_t>(st.st_size)) + "|" + folder;
        if (ReadTags_) line += ReadSongInfo(JoinPath(diskPath, name, '/'));
        State_.SongList.push_back(std::move(line));
    }
    Ancestors_.pop_back();
}

std::string DiskPathOf(const std::string& root) {
    if (root.empty()) return root;
    return FindPathNoCase(root).value_or(root);
}

}  // namespace

void LoadSearchCache(TAppState& state) {
    const std::string path = DataFilePath(state.AppDir, kFileListName);
    if (!FileExistsNoCase(path)) return;
    TSongList lines;
    if (const auto info = StatPath(path)) lines.reserve(static_cast<std::size_t>(info->Size), 0);
    TTextLineReader reader(path);
    std::string line;
    while (reader.Next(line)) lines.push_back(line);
    lines.shrink_to_fit();
    state.SongList = std::move(lines);
}

bool BeginSearchCacheRebuild(TAppState& state) {
    if (state.CacheRebuilding) return false;
    state.CacheRebuilding = true;
    return true;
}

asio::awaitable<void> RebuildSearchCache(TAppState& state) {
    try {
        // An answer handed over just before (the "/_rebuild" page) leaves first.
        co_await YieldToLoop();
        state.SongList.clear();
        const std::string firstRoot = state.Settings.DocDir;
        const std::vector<std::string> extraRoots = state.Settings.RootList;
        TCacheWalk walk(state);
        co_await walk.Assimilate(firstRoot, DiskPathOf(firstRoot));
        for (const std::string& root : extraRoots) co_await walk.Assimilate(root, DiskPathOf(root));
        // With no root walked at all, the cache of the last good walk stays on disk.
        if (walk.AnyFolderWalked()) WriteFileList(state.AppDir, state.SongList);
        state.SongList.StableSort(LessNoCaseAZ);
    } catch (const std::exception& e) {
        ShowMessage(state, std::string("Search cache rebuild failed: ") + e.what());
    } catch (...) {
        ShowMessage(state, "Search cache rebuild failed.");
    }
    state.CacheRebuilding = false;
    Updbar(state);
}

void SpawnSearchCacheRebuild(TAppState& state, const asio::any_io_executor& executor) {
    if (!BeginSearchCacheRebuild(state)) return;
    asio::co_spawn(executor, RebuildSearchCache(state), asio::detached);
}

void WriteFileList(const std::string& appDir, const TSongList& lines) {
    const std::string path = DataFilePath(appDir, kFileListName);
    const std::string temp = path + ".new";
    TUniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.Valid()) ThrowFileError(temp);
    TTempFileGuard guard(temp);

    std::string chunk;
    chunk.reserve(kWriteChunk + 4096);
    for (const std::string_view line : lines) {
        chunk += line;
        chunk += "\r\n";
        if (chunk.size() >= kWriteChunk) {
            WriteAll(fd.Get(), chunk, temp);
            chunk.clear();
        }
    }
    WriteAll(fd.Get(), chunk, temp);
    // On disk before it replaces the old cache, or a crash could leave neither.
    if (::fsync(fd.Get()) != 0) ThrowFileError(temp);
    fd.Reset();
    if (::rename(temp.c_str(), path.c_str()) != 0) ThrowFileError(path);
    guard.Commit();
}
