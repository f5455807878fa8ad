/*
 * Keeps tally lists as plain strings: each update parses the count and key from the "|" fields and
 * rewrites the entry whole. FindTally walks the list from the front. TTallyIndex maps each key to
 * its first position, so the indexed AddTally does the same update with a single lookup.
 */
#include "admin/logs/tally.h"

#include <charconv>

#include "library/text/text_helpers.h"

namespace {

std::string KeyField(const std::string& entry) {
    return GetField(entry, '|', 1);
}

// A count field that is not a number counts as 0, so a hand-edited entry
// starts over instead of stopping the whole summary.
unsigned long CountField(const std::string& entry) {
    const std::string field = GetField(entry, '|', 0);
    unsigned long n = 0;
    // from_chars reads only leading digits: an empty field gives 0, while "12x" still counts as
    // 12.
    if (std::from_chars(field.data(), field.data() + field.size(), n).ec != std::errc()) {
        return 0;
    }
    return n;
}

void CountAt(std::vector<std::string>& list, std::size_t i, std::string_view last) {
    const std::string& entry = list[i];
    const std::string key = KeyField(entry);
    // The count is padded with zeros and its last five characters are kept. Count 41 becomes
    // "00042"; 99999 plus one gives "100000", which is kept as "00000".
    const std::string count = RightChars("00000" + std::to_string(CountField(entry) + 1), 5);
    list[i] = count + "|" + key + "|" + std::string(last);
}

}  // namespace

int FindTally(const std::vector<std::string>& list, std::string_view key) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (KeyField(list[i]) == key) return static_cast<int>(i);
    }
    return -1;
}

void AddTally(std::vector<std::string>& list, std::string_view key, std::string_view last) {
    int i = FindTally(list, key);
    if (i < 0) {
        // A new key starts as "00000|key" with no last text, and CountAt then turns it into
        // "00001|key|last".
        list.push_back("00000|" + std::string(key));
        i = static_cast<int>(list.size() - 1);
    }
    CountAt(list, static_cast<std::size_t>(i), last);
}

TTallyIndex::TTallyIndex(const std::vector<std::string>& list) {
    // emplace keeps the first position of a key, as FindTally would find it.
    for (std::size_t i = 0; i < list.size(); ++i) Positions_.emplace(KeyField(list[i]), i);
}

int TTallyIndex::Find(std::string_view key) const {
    auto it = Positions_.find(std::string(key));
    return it == Positions_.end() ? -1 : static_cast<int>(it->second);
}

void TTallyIndex::Remember(std::string_view key, std::size_t position) {
    Positions_.emplace(std::string(key), position);
}

void AddTally(std::vector<std::string>& list, TTallyIndex& index, std::string_view key,
              std::string_view last) {
    int i = index.Find(key);
    if (i < 0) {
        list.push_back("00000|" + std::string(key));
        i = static_cast<int>(list.size() - 1);
        // The new position is remembered, so the next line with this key finds it without a walk
        // of the list.
        index.Remember(key, static_cast<std::size_t>(i));
    }
    CountAt(list, static_cast<std::size_t>(i), last);
}
