// Small text operations used everywhere: fields of "|"-separated lines, cuts,
// replacements, path joins and sizes for people. Text is single-byte; case-
// insensitive comparisons fold only the letters a to z. None of them fails:
// out-of-range counts and indexes give empty or whole texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/plain_text.h"

// Field `index` (0 = first) of the text split at `separator`; empty beyond the
// last field or for a negative index.
std::string GetField(std::string_view text, char separator, int index);
// The same field as a view into `text`, for loops that must not copy.
std::string_view GetFieldView(std::string_view text, char separator, int index);
std::string LeftChars(std::string_view text, int count);
std::string RightChars(std::string_view text, int count);

// Case-sensitive, one left-to-right pass; inserted text is never searched again.
// Unchanged when the pattern is empty, equals the replacement or occurs in it.
std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement);
// Occurrences found with a to z folded; no test on the replacement.
std::string ReplaceAllNoCase(std::string_view text, std::string_view pattern,
                             std::string_view replacement);
// For template tags given in capitals: found by comparing the tag with the
// upper-cased text. Unchanged when the tag equals or occurs in the replacement.
std::string ReplaceTag(std::string_view text, std::string_view tag, std::string_view replacement);

// Text between the delimiters: one character opens and closes, two give the
// opening and the closing one.
std::string Between(std::string_view delimiters, std::string_view text);

// Exactly one separator at the seam of left and right.
std::string JoinPath(std::string_view left, std::string_view right, char separator);

// 943718 bytes or less as KB, more as MB, one decimal in the user's locale.
std::string FormatSize(std::uint64_t size);

// Upper-cases the letters a to z only.
std::string UpperAZ(std::string_view text);
bool SameTextAZ(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The order of lists sorted "without regard to case": bytes compared with the
// letters a to z folded to A to Z (a locale's collation would ignore blanks,
// and the three leading blanks of folder lines must put folders first).
bool LessNoCaseAZ(std::string_view a, std::string_view b);
// Stable, so lines that differ only in letter case keep their order.
void SortNoCaseAZ(std::vector<std::string>& lines);
