/*
 * Single-byte text helpers built on FoldAZ, which upper-cases only a to z. The three replace
 * functions share ReplacePass and differ only in the search they hand it: exact, both sides
 * folded, or folded text against the pattern as given. Field, cut and join helpers never fail,
 * answering out-of-range input with empty or whole text.
 */
#include "library/text/text_helpers.h"

#include <algorithm>

#include "platform/locale_text.h"

namespace {

// Where `pattern` occurs in `text` from `from` on, comparing the upper-cased
// text with the pattern (upper-cased too when FoldPattern); npos when it does not.
template <bool FoldPattern>
std::size_t FindFolded(std::string_view text, std::string_view pattern, std::size_t from) {
    const std::size_t m = pattern.size();
    // An empty pattern never matches, which also keeps ReplacePass from looping on zero-length
    // hits.
    if (m == 0 || text.size() < m) return std::string_view::npos;
    const std::size_t lastStart = text.size() - m;
    // With FoldPattern false the pattern is compared unfolded, so a lowercase letter in a tag
    // never matches.
    const char first = FoldPattern ? FoldAZ(pattern[0]) : pattern[0];
    for (std::size_t i = from; i <= lastStart; ++i) {
        if (FoldAZ(text[i]) != first) continue;
        // Starts at 1 because the first character was checked above.
        std::size_t j = 1;
        while (j < m && FoldAZ(text[i + j]) == (FoldPattern ? FoldAZ(pattern[j]) : pattern[j])) {
            ++j;
        }
        if (j == m) return i;
    }
    return std::string_view::npos;
}

// One left-to-right pass: each occurrence found by `find` is replaced and the
// scan continues behind it.
template <typename Find>
std::string ReplacePass(std::string_view text, std::size_t patternSize,
                        std::string_view replacement, Find find) {
    std::size_t hit = find(0);
    if (hit == std::string_view::npos) return std::string(text);
    std::string result;
    result.reserve(text.size() + replacement.size());
    std::size_t pos = 0;
    while (hit != std::string_view::npos) {
        result.append(text, pos, hit - pos);
        result.append(replacement);
        // Searching resumes after the replaced occurrence, so overlapping hits are not replaced:
        // "aaa" with "aa" replaced by "b" gives "ba".
        pos = hit + patternSize;
        hit = find(pos);
    }
    result.append(text, pos, std::string_view::npos);
    return result;
}

}  // namespace

std::string_view GetFieldView(std::string_view text, char separator, int index) {
    if (index < 0) return {};
    std::size_t start = 0;
    // Each step skips one separator: "a|b|c" with index 1 gives "b", and index 3 gives the empty
    // view.
    for (int i = 0; i < index; ++i) {
        std::size_t sep = text.find(separator, start);
        if (sep == std::string_view::npos) return {};
        start = sep + 1;
    }
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    return text.substr(start, end - start);
}

std::string GetField(std::string_view text, char separator, int index) {
    return std::string(GetFieldView(text, separator, index));
}

std::string LeftChars(std::string_view text, int count) {
    if (count <= 0) return {};
    // substr clamps the count, so asking for more characters than the text has returns it whole.
    return std::string(text.substr(0, static_cast<std::size_t>(count)));
}

std::string RightChars(std::string_view text, int count) {
    if (count <= 0) return {};
    std::size_t n = static_cast<std::size_t>(count);
    if (n >= text.size()) return std::string(text);
    return std::string(text.substr(text.size() - n));
}

std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement) {
    // Also covers a pattern equal to the replacement.
    if (pattern.empty() || replacement.find(pattern) != std::string_view::npos) {
        return std::string(text);
    }
    return ReplacePass(text, pattern.size(), replacement,
                       [&](std::size_t from) { return text.find(pattern, from); });
}

std::string ReplaceAllNoCase(std::string_view text, std::string_view pattern,
                             std::string_view replacement) {
    if (pattern.empty()) return std::string(text);
    return ReplacePass(text, pattern.size(), replacement,
                       [&](std::size_t from) { return FindFolded<true>(text, pattern, from); });
}

std::string ReplaceTag(std::string_view text, std::string_view tag, std::string_view replacement) {
    // An empty tag occurs in every replacement, so it leaves the text alone too.
    if (replacement.find(tag) != std::string_view::npos) return std::string(text);
    return ReplacePass(text, tag.size(), replacement,
                       [&](std::size_t from) { return FindFolded<false>(text, tag, from); });
}

std::string Between(std::string_view delimiters, std::string_view text) {
    if (delimiters.empty()) return {};
    const char open = delimiters[0];
    const char close = delimiters.size() >= 2 ? delimiters[1] : delimiters[0];
    // Field 1 at the opener, then field 0 at the closer: "[x]y" with "[]" gives "x".
    return std::string(GetFieldView(GetFieldView(text, open, 1), close, 0));
}

std::string JoinPath(std::string_view left, std::string_view right, char separator) {
    const bool leftEnds = !left.empty() && left.back() == separator;
    const bool rightBegins = !right.empty() && right.front() == separator;
    std::string result;
    result.reserve(left.size() + right.size() + 1);
    // "a/" and "/b" give "a/b", as do "a" and "b"; an empty left gives "/b".
    if (leftEnds && rightBegins) {
        result.append(left.substr(0, left.size() - 1));
    } else {
        result.append(left);
        if (!leftEnds && !rightBegins) result += separator;
    }
    result.append(right);
    return result;
}

std::string FormatSize(std::uint64_t size) {
    // Tenths of the unit, rounded half up, in integers so that the result is
    // exact for every size (and never depends on the floating-point mode).
    const bool kb = size <= 943718;  // 0.9 * 1048576 = 943718.4
    const std::uint64_t unit = kb ? 1024 : 1048576;
    const std::uint64_t whole = size / unit;
    const std::uint64_t rest = size % unit;
    // For 1536 bytes: unit 1024, whole 1, rest 512, tenths 10 + (5120 + 512) / 1024 = 15, shown as
    // "1.5 KB". For 943719 bytes the MB branch gives (9437190 + 524288) / 1048576 = 9 tenths, "0.9
    // MB".
    const std::uint64_t tenths = whole * 10 + (rest * 10 + unit / 2) / unit;
    std::string text = std::to_string(tenths / 10);
    text += LocaleDecimalPoint();
    text += static_cast<char>('0' + tenths % 10);
    text += kb ? " KB" : " MB";
    return text;
}

std::string UpperAZ(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = FoldAZ(c);
    return result;
}

bool SameTextAZ(std::string_view a, std::string_view b) {
    return EqualsFoldedAZ(a, b);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameTextAZ(text.substr(0, prefix.size()), prefix);
}

bool LessNoCaseAZ(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Bytes compare as unsigned, so characters above 127 sort after the ASCII ones.
        const auto x = static_cast<unsigned char>(FoldAZ(a[i]));
        const auto y = static_cast<unsigned char>(FoldAZ(b[i]));
        if (x != y) return x < y;
    }
    // When one text is a prefix of the other, the shorter comes first.
    return a.size() < b.size();
}

void SortNoCaseAZ(std::vector<std::string>& lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return LessNoCaseAZ(a, b); });
}
