#include "search/cache_text.h"

#include <algorithm>

namespace {

unsigned char FoldAZ(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - ('a' - 'A')) : u;
}

}  // namespace

bool LessNoCaseAZ(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = FoldAZ(a[i]);
        const unsigned char y = FoldAZ(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

void SortNoCaseAZ(std::vector<std::string>& lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return LessNoCaseAZ(a, b); });
}

std::string_view FieldView(std::string_view line, int index) {
    std::size_t begin = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t bar = line.find('|', begin);
        if (bar == std::string_view::npos) return {};
        begin = bar + 1;
    }
    const std::size_t end = line.find('|', begin);
    return line.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

bool IsFolderLine(std::string_view line) {
    return FieldView(line, 1) == kFolderMark;
}

// Horspool's search: the skip table holds both letter cases of each needle
// letter, so the text is never copied or upper-cased.
TFoldedFinder::TFoldedFinder(std::string_view needle) : Needle_(needle) {
    for (char& c : Needle_) c = static_cast<char>(FoldAZ(c));
    const std::size_t m = Needle_.size();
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
        if (FoldAZ(last) == static_cast<unsigned char>(needle[m - 1])) {
            std::size_t j = 0;
            while (j + 1 < m && FoldAZ(text[pos + j]) == static_cast<unsigned char>(needle[j])) ++j;
            if (j + 1 >= m) return true;
        }
        pos += Skip_[static_cast<unsigned char>(last)];
    }
    return false;
}
