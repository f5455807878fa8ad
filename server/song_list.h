// The search cache in memory: one text line per file or folder of the
// library, packed into a single buffer with the end of each line beside it,
// so a line costs its own bytes plus eight (a list of a million strings would
// cost a heap block and a string object each).
//
// Lines are read back as string_views, valid until the list next changes.
// Nothing here throws but std::bad_alloc.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

class TSongList {
  public:
    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const TSongList* list, std::size_t index) : List_(list), Index_(index) {}
        std::string_view operator*() const { return (*List_)[Index_]; }
        const_iterator& operator++() {
            ++Index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++Index_;
            return old;
        }
        bool operator==(const const_iterator& other) const { return Index_ == other.Index_; }

      private:
        const TSongList* List_ = nullptr;
        std::size_t Index_ = 0;
    };

    using value_type = std::string_view;
    using iterator = const_iterator;
    using size_type = std::size_t;

    TSongList() = default;
    TSongList(std::initializer_list<std::string_view> lines) {
        for (auto line : lines) push_back(line);
    }
    explicit TSongList(const std::vector<std::string>& lines) {
        for (const auto& line : lines) push_back(line);
    }

    std::size_t size() const { return Ends_.size(); }
    bool empty() const { return Ends_.empty(); }
    std::string_view operator[](std::size_t i) const {
        const std::uint64_t begin = i == 0 ? 0 : Ends_[i - 1];
        return std::string_view(Text_).substr(begin, Ends_[i] - begin);
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void push_back(std::string_view line) {
        Text_.append(line);
        Ends_.push_back(Text_.size());
    }
    void reserve(std::size_t textBytes, std::size_t lines) {
        Text_.reserve(textBytes);
        Ends_.reserve(lines);
    }
    // Empties the list and gives its memory back.
    void clear() {
        std::string().swap(Text_);
        std::vector<std::uint64_t>().swap(Ends_);
    }
    void shrink_to_fit() {
        Text_.shrink_to_fit();
        Ends_.shrink_to_fit();
    }

    // Reorders the lines by `less` on their texts; equal lines keep their order.
    template <class Less>
    void StableSort(Less less) {
        std::vector<std::size_t> order(size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return less((*this)[a], (*this)[b]);
        });
        TSongList sorted;
        sorted.reserve(Text_.size(), size());
        for (std::size_t i : order) sorted.push_back((*this)[i]);
        *this = std::move(sorted);
    }

    std::vector<std::string> ToVector() const { return {begin(), end()}; }
    std::size_t MemoryBytes() const {
        return Text_.capacity() + Ends_.capacity() * sizeof(std::uint64_t);
    }

    bool operator==(const TSongList& other) const {
        return Text_ == other.Text_ && Ends_ == other.Ends_;
    }

  private:
    std::string Text_;
    std::vector<std::uint64_t> Ends_;
};
