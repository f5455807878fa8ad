// Letter case as the program compares it: only the letters a to z have an
// upper-case form; every other byte stands for itself, whatever the locale.
#pragma once

#include <string_view>

inline char FoldAZ(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

inline bool EqualsFoldedAZ(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAZ(a[i]) != FoldAZ(b[i])) return false;
    return true;
}
