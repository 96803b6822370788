// IndexMap: a map from a string-table index (a key or a choice) to a value,
// kept as one vector of entries sorted by index.
//
// The constraint tables map indices that mostly arrive in ascending order
// (an index is given out when its keyword is first met, and the parser
// declares an option's choices, and a key's constraint lines, together):
// a new entry then goes to the end. One block holds every entry instead of
// a tree node each, which is most of the cost of filling and dropping the
// tables. An index that arrives out of order moves the entries after it;
// the maps hold an option's choices or a PPD's options, hundreds at most.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

template <typename V>
class IndexMap {
 public:
  using Entry = std::pair<long, V>;
  using Entries = std::vector<Entry>;
  using iterator = typename Entries::iterator;
  using const_iterator = typename Entries::const_iterator;

  iterator find(long index) { return Found(LowerBound(entries_, index), entries_.end(), index); }
  const_iterator find(long index) const {
    return Found(LowerBound(entries_, index), entries_.end(), index);
  }

  // The entry of index, created with a value-initialized V when missing;
  // true when created. Iterators and references into the map stay valid
  // only until an entry is created.
  std::pair<iterator, bool> try_emplace(long index) {
    if (entries_.empty() || entries_.back().first < index) {
      entries_.emplace_back(index, V{});
      return {entries_.end() - 1, true};
    }
    // An option's choices come one after another: its entry is the last.
    if (entries_.back().first == index) return {entries_.end() - 1, false};
    auto it = LowerBound(entries_, index);
    if (it->first == index) return {it, false};
    return {entries_.emplace(it, index, V{}), true};
  }
  V& operator[](long index) { return try_emplace(index).first->second; }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void reserve(std::size_t entries) { entries_.reserve(entries); }
  void clear() { entries_.clear(); }

 private:
  template <typename Vector>
  static auto LowerBound(Vector& entries, long index) {
    return std::lower_bound(entries.begin(), entries.end(), index,
                            [](const Entry& entry, long wanted) { return entry.first < wanted; });
  }
  template <typename It>
  static It Found(It it, It end, long index) {
    return it != end && it->first == index ? it : end;
  }

  Entries entries_;
};
