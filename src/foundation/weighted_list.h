// Layer: foundation; includes only the standard library (see the README).
// Variants chosen by weight.
//
// Each variant is held once, with the running sum of the weights up to and
// including it. One draw below the total picks the variant whose share of
// [0, total) holds it: variant k with odds weight_k / total, the same pick a
// list holding each variant as often as its weight gives at that index, but
// in memory that does not grow with the weights.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

template <class T> class weighted_list
{
  public:
    weighted_list() = default;
    // Each of the items with weight 1.
    weighted_list(std::initializer_list<T> items)
    {
        for (const T& item : items)
            add(item, 1);
    }

    // Appends item with its weight; a weight of 0 is never picked and so
    // not kept.
    void add(const T& item, uint64_t weight)
    {
        if (weight == 0) return;
        items_.push_back(item);
        ends_.push_back(total() + weight);
    }
    void clear()
    {
        items_.clear();
        ends_.clear();
    }

    bool empty() const { return items_.empty(); }
    // The number of variants, each counted once.
    size_t size() const { return items_.size(); }
    // The sum of the weights.
    uint64_t total() const { return ends_.empty() ? 0 : ends_.back(); }
    const T& operator[](size_t i) const { return items_[i]; }
    uint64_t weight(size_t i) const { return ends_[i] - (i ? ends_[i - 1] : 0); }
    typename std::vector<T>::const_iterator begin() const { return items_.begin(); }
    typename std::vector<T>::const_iterator end() const { return items_.end(); }

    // The index of the variant that draw (0 .. total() - 1) falls on; a draw
    // past the total takes the last one. Not for an empty list.
    size_t index_at(uint64_t draw) const
    {
        const size_t i =
            (size_t)(std::upper_bound(ends_.begin(), ends_.end(), draw) - ends_.begin());
        return i < items_.size() ? i : items_.size() - 1;
    }
    const T& pick(uint64_t draw) const { return items_[index_at(draw)]; }

    bool operator==(const weighted_list& o) const { return items_ == o.items_ && ends_ == o.ends_; }
    bool operator!=(const weighted_list& o) const { return !(*this == o); }

  private:
    std::vector<T> items_;
    std::vector<uint64_t> ends_; // running sums, strictly rising
};
