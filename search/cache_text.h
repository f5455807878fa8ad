// Text operations on search-cache lines that the walk and the search share:
// the ordering of lines, a fast substring test with the letters a to z
// folded, and cheap access to the "|"-separated fields. Nothing here throws
// except for memory.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "library/text/text_helpers.h"

// The second field of a folder's line; a file's line holds its size text there.
inline constexpr std::string_view kFolderMark = "D";

// Field `index` of a "|"-separated line without copying; empty beyond the end.
inline std::string_view FieldView(std::string_view line, int index) {
    return GetFieldView(line, '|', index);
}

bool IsFolderLine(std::string_view line);

// Finds a text in other texts with the letters a to z folded on both sides.
// Built once per search, so the million lines of a big cache cost one skip
// table and no allocation each.
class TFoldedFinder {
  public:
    explicit TFoldedFinder(std::string_view needle);
    // False for an empty needle: an empty search text occurs nowhere.
    bool In(std::string_view text) const;

  private:
    std::string Needle_;
    std::array<std::size_t, 256> Skip_{};
};
