/*
 * Reads ID3v1 tags from the last 128 bytes of MP3 files into the six-field SongRecord appended to
 * cache lines, and fills an owner's title pattern from such a line. ReadSongInfo checks the
 * extension, finds the file whatever the case of its path and reads the trailer in one pread;
 * SongRecordFromTrailer cuts the trailer at fixed offsets and cleans each field.
 */
#include "search/tags/song_tags.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "config/settings.h"
#include "library/text/text_helpers.h"
#include "platform/file_lookup.h"
#include "platform/unique_fd.h"

namespace {

struct TTagField {
    std::size_t Offset;
    std::size_t Width;
};

// Title, artist, album, year, comment (all 30 bytes) and genre.
constexpr std::array<TTagField, 6> kFields{
    {{3, 30}, {33, 30}, {63, 30}, {93, 4}, {97, 30}, {127, 1}}};

// Tag writers pad with NULs or leave junk after one; dropping every byte up to
// 15 (not cutting at the first NUL) keeps what follows, as the format's
// readers have always shown it.
std::string CleanField(std::string_view bytes) {
    std::string kept;
    kept.reserve(bytes.size());
    for (char c : bytes) {
        // The unsigned cast keeps bytes 128 to 255 above 15 instead of negative, so accented text
        // survives.
        if (static_cast<unsigned char>(c) > 15) kept += c;
    }
    return TrimControl(kept);
}

// The last 128 bytes of the file, or empty when it is shorter or unreadable.
std::string ReadTrailer(const std::string& path) {
    TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return {};
    struct stat st {};
    // Pipes and devices are not read, and their size would mean nothing.
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    // A shorter file has no room for a tag, and the empty trailer then gives an empty record.
    if (st.st_size < static_cast<off_t>(kId3v1Size)) return {};
    std::string trailer(kId3v1Size, '\0');
    const ssize_t got =
        ::pread(fd.Get(), trailer.data(), kId3v1Size, st.st_size - static_cast<off_t>(kId3v1Size));
    // A short read counts as no tag.
    if (got != static_cast<ssize_t>(kId3v1Size)) return {};
    return trailer;
}

}  // namespace

std::string SongRecordFromTrailer(std::string_view trailer) {
    // Without the "TAG" marker the record is empty, so nothing is appended to the cache line.
    if (trailer.size() != kId3v1Size || trailer.substr(0, 3) != "TAG") return {};
    std::string record;
    for (const auto& field : kFields) {
        // Each field starts with a bar, so the record goes straight after the folder field as
        // "|title|artist|album|year|comment|genre".
        record += '|';
        record += CleanField(trailer.substr(field.Offset, field.Width));
    }
    return record;
}

std::string ReadSongInfo(const std::string& filePath) {
    // Example: "song.MP3" and "song.mp3" both give "MP3"; any other ending gives no record.
    if (UpperAZ(RightChars(filePath, 3)) != "MP3") return {};
    const auto onDisk = FindPathNoCase(filePath);
    if (!onDisk) return {};
    return SongRecordFromTrailer(ReadTrailer(*onDisk));
}

std::string ReadSongInfo(const TSettings& settings, const std::string& filePath) {
    if (!settings.ID3v1) return {};
    return ReadSongInfo(filePath);
}

std::string FormatSongTitle(std::string_view pattern, int base, std::string_view line,
                            std::string_view fileName, std::string_view folderText,
                            std::string_view sizeText) {
    // With base 3, %2 is field 3 (title), %1 field 4 (artist), %3 field 5 (album), %4 the year, %5
    // the comment and %6 the genre; an empty title falls back to the file name.
    std::string title = GetField(line, '|', base);
    if (title.empty()) title = std::string(fileName);
    // Example: "song.mp3" gives "mp3" as the second dot-separated piece.
    const std::string secondPiece = GetField(fileName, '.', 1);

    std::string text(pattern);
    text = ReplaceAll(text, "%1", GetField(line, '|', base + 1));
    text = ReplaceAll(text, "%2", title);
    text = ReplaceAll(text, "%3", GetField(line, '|', base + 2));
    text = ReplaceAll(text, "%4", GetField(line, '|', base + 3));
    text = ReplaceAll(text, "%5", GetField(line, '|', base + 4));
    text = ReplaceAll(text, "%6", GetField(line, '|', base + 5));
    text = ReplaceAll(text, "%7", fileName);
    text = ReplaceAll(text, "%8", folderText);
    text = ReplaceAll(text, "%9", secondPiece);
    // The size marker matches in either case, so "%s" works too.
    return ReplaceAllNoCase(text, "%S", sizeText);
}
