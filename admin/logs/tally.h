// Tally lists: entries "count|key|last" that summarise a log. The count is
// five digits holding the last five digits of the number of occurrences (so
// 99999 is followed by 00000); keys compare exactly, case included; "last" is
// the text given with the latest occurrence. Entries keep the order in which
// keys were first seen. Nothing here throws except on memory exhaustion.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Index of the first entry whose key field (between the first and second
// "|") equals key, or -1. Searches from the front.
int FindTally(const std::vector<std::string>& list, std::string_view key);

// Counts one occurrence of key and records last. Costs a search of the list
// per call; for a whole log use the TTallyIndex overload.
void AddTally(std::vector<std::string>& list, std::string_view key, std::string_view last);

// Positions of the first entry of each key, so counting a log costs one
// lookup per line instead of a walk of the list. Valid only while the list is
// changed through the overload below (not after sorting).
class TTallyIndex {
  public:
    TTallyIndex() = default;
    explicit TTallyIndex(const std::vector<std::string>& list);

    // -1 when the key has no entry.
    int Find(std::string_view key) const;
    void Remember(std::string_view key, std::size_t position);

  private:
    std::unordered_map<std::string, std::size_t> Positions_;
};

// Same result as AddTally(list, key, last), found through the index.
void AddTally(std::vector<std::string>& list, TTallyIndex& index, std::string_view key,
              std::string_view last);
