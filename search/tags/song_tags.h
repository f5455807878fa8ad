// Song tags and display titles.
//
// A SongRecord is "|" title "|" artist "|" album "|" year "|" comment "|"
// genre, taken from the ID3v1 trailer (the last 128 bytes of an MP3 file), or
// the empty text for a song without a readable tag. The genre is the genre
// byte itself as one character; no table of genre names is used.
// Nothing here throws: a file that cannot be read is simply untagged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct TSettings;

inline constexpr std::size_t kId3v1Size = 128;

// The record of the file at filePath (found whatever the letter case of its
// name) when the path ends in "mp3" in any case; otherwise empty. One open and
// one 128-byte read at the end of the file.
std::string ReadSongInfo(const std::string& filePath);

// Empty while the ID3v1 setting is off, else ReadSongInfo(filePath).
std::string ReadSongInfo(const TSettings& settings, const std::string& filePath);

// The record of a trailer already in memory (exactly 128 bytes starting with
// "TAG"), else empty.
std::string SongRecordFromTrailer(std::string_view trailer);

// Fills the title pattern from the "|"-separated line, whose title is field
// `base` (1 for a bare SongRecord, 3 for search-cache and index lines) and the
// artist, album, year, comment and genre the five fields after it:
// %1 artist, %2 title (the file name when empty), %3 album, %4 year,
// %5 comment, %6 genre, %7 file name, %8 folder text, %9 the second
// dot-separated piece of the file name, %S or %s the size text. The steps run
// in that order over the growing text, so a value holding a later placeholder
// has it filled as well.
std::string FormatSongTitle(std::string_view pattern, int base, std::string_view line,
                            std::string_view fileName, std::string_view folderText,
                            std::string_view sizeText);
