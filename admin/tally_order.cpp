/*
 * Orders a tally list for display: a stable sort of whole entries without regard to case, then a
 * reversal.
 */
#include "admin/tally_order.h"

#include <algorithm>

#include "library/text/text_helpers.h"

std::vector<std::string> TallyDisplayOrder(std::vector<std::string> list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const std::string& a, const std::string& b) { return LessNoCaseAZ(a, b); });
    std::reverse(list.begin(), list.end());
    return list;
}
