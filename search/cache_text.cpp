/*
 * Implements the folder test and a case-folded Horspool substring search over cache lines.
 */
#include "search/cache_text.h"

#include <algorithm>

bool IsFolderLine(std::string_view line) {
    return FieldView(line, 1) == kFolderMark;
}

// Horspool's search: the skip table holds both letter cases of each needle
// letter, so the text is never copied or upper-cased.
TFoldedFinder::TFoldedFinder(std::string_view needle) : Needle_(needle) {
    for (char& c : Needle_) c = FoldAZ(c);
    const std::size_t m = Needle_.size();
    // Example: the needle "ABC" gives skips of 2 for A and a, 1 for B and b, and 3 for every other
    // byte, including C, the last letter.
    Skip_.fill(m == 0 ? 1 : m);
    for (std::size_t j = 0; j + 1 < m; ++j) {
        const auto c = static_cast<unsigned char>(Needle_[j]);
        Skip_[c] = m - 1 - j;
        if (c >= 'A' && c <= 'Z') Skip_[c + ('a' - 'A')] = m - 1 - j;
    }
}

bool TFoldedFinder::In(std::string_view text) const {
    const std::size_t m = Needle_.size();
    if (m == 0 || text.size() < m) return false;
    const char* needle = Needle_.data();
    std::size_t pos = 0;
    while (pos + m <= text.size()) {
        const char last = text[pos + m - 1];
        if (FoldAZ(last) == needle[m - 1]) {
            std::size_t j = 0;
            while (j + 1 < m && FoldAZ(text[pos + j]) == needle[j]) ++j;
            if (j + 1 >= m) return true;
        }
        // The shift uses the text byte as it stands, which is why both letter cases were entered
        // in the table.
        pos += Skip_[static_cast<unsigned char>(last)];
    }
    return false;
}
