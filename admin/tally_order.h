// The order in which a tally list is shown: highest count first. Pure list
// operations; nothing here throws except on memory exhaustion.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The entries sorted by their whole text without regard to letter case and
// then reversed: since the five-digit count leads, the highest count comes
// first and equal counts follow in descending key order.
std::vector<std::string> TallyDisplayOrder(std::vector<std::string> list);
