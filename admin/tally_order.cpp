#include "admin/tally_order.h"

#include <algorithm>

namespace {

unsigned char FoldAZ(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - ('a' - 'A')) : u;
}

}  // namespace

bool LessFoldedAZ(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = FoldAZ(a[i]);
        const unsigned char y = FoldAZ(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

std::vector<std::string> TallyDisplayOrder(std::vector<std::string> list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const std::string& a, const std::string& b) { return LessFoldedAZ(a, b); });
    std::reverse(list.begin(), list.end());
    return list;
}
