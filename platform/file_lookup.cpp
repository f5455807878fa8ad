#include "platform/file_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/ascii_case.h"

namespace {

bool StatOk(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0;
}

bool IsNonFolder(const std::string& path) {
    struct stat st {};
    return StatOk(path, st) && !S_ISDIR(st.st_mode);
}

// `dir` joined with `name`; an empty `dir` is the current folder.
std::string JoinName(const std::string& dir, std::string_view name) {
    std::string result = dir;
    if (!result.empty() && result.back() != '/') result += '/';
    result += name;
    return result;
}

// The entries of `dir` whose names equal `name` with a to z folded, sorted by
// byte value so that the choice among several is the same on every run.
std::vector<std::string> MatchingEntries(const std::string& dir, std::string_view name) {
    std::vector<std::string> matches;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return matches;
    while (const dirent* e = ::readdir(d)) {
        std::string_view entry(e->d_name);
        if (entry == "." || entry == "..") continue;
        if (EqualsFoldedAZ(entry, name)) matches.emplace_back(entry);
    }
    ::closedir(d);
    if (matches.size() > 1) std::sort(matches.begin(), matches.end());
    return matches;
}

enum class TWant { Any, File, Folder };

bool Fits(const struct stat& st, TWant want) {
    switch (want) {
        case TWant::File:
            return !S_ISDIR(st.st_mode);
        case TWant::Folder:
            return S_ISDIR(st.st_mode);
        case TWant::Any:
            break;
    }
    return true;
}

// The lookup behind FindPathNoCase; `want` says what the last component must
// be, so that a file Mixed does not hide a folder MIXED.
std::optional<std::string> FindPathKind(const std::string& path, TWant want) {
    if (path.empty()) return std::nullopt;
    struct stat st {};
    if (StatOk(path, st) && Fits(st, want)) return path;

    // Walk the components from the root (or the current folder).
    std::string current = path.front() == '/' ? "/" : "";
    std::size_t pos = 0;
    std::vector<std::string_view> parts;
    std::string_view rest(path);
    while (pos <= rest.size()) {
        std::size_t slash = rest.find('/', pos);
        if (slash == std::string_view::npos) slash = rest.size();
        if (slash > pos) parts.push_back(rest.substr(pos, slash - pos));
        pos = slash + 1;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        bool last = i + 1 == parts.size();
        std::string exact = JoinName(current, part);
        // A folder is needed to go on (and before a trailing "/").
        const TWant needed = (last && path.back() != '/') ? want : TWant::Folder;
        if (part == "." || part == ".." || (StatOk(exact, st) && Fits(st, needed))) {
            // "." and ".." are taken literally, never matched against entries.
            current = std::move(exact);
            continue;
        }
        std::vector<std::string> matches = MatchingEntries(current, part);
        const std::string* chosen = nullptr;
        for (const auto& m : matches) {
            if (StatOk(JoinName(current, m), st) && Fits(st, needed)) {
                chosen = &m;
                break;
            }
        }
        if (chosen == nullptr) return std::nullopt;
        current = JoinName(current, *chosen);
    }
    if (current.empty()) return std::nullopt;  // cannot happen: path has a component
    if (path.back() == '/' && current.back() != '/') current += '/';
    if (!StatOk(current, st) || !Fits(st, want)) return std::nullopt;
    return current;
}

}  // namespace

std::optional<std::string> FindPathNoCase(const std::string& path) {
    return FindPathKind(path, TWant::Any);
}

bool FileExistsNoCase(const std::string& path) {
    return FindPathKind(path, TWant::File).has_value();
}

bool FolderExistsNoCase(const std::string& path) {
    return FindPathKind(path, TWant::Folder).has_value();
}

std::string DataFilePath(const std::string& dir, const std::string& name) {
    std::string exact = JoinName(dir, name);
    if (IsNonFolder(exact)) return exact;
    for (const auto& m : MatchingEntries(dir, name)) {
        std::string candidate = JoinName(dir, m);
        if (IsNonFolder(candidate)) return candidate;
    }
    return exact;
}

std::optional<TFileInfo> StatPath(const std::string& path) {
    struct stat st {};
    if (path.empty() || !StatOk(path, st)) return std::nullopt;
    TFileInfo info;
    info.IsFolder = S_ISDIR(st.st_mode);
    info.Size = static_cast<std::uint64_t>(st.st_size);
    info.ModifiedUtc = st.st_mtime;
    return info;
}
