// KVCache: an ordered list of (key index, value index) pairs, the currency of
// the constraint subsystem (current settings, proposed changes, results).
#pragma once

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <utility>

// A (key index, value index) pair. Index -1 means "none" as a result and
// "any" as a pattern.
using KVPair = std::pair<long, long>;
static_assert(sizeof(long) == 8, "constraint indices are 64-bit");

// Descending order by key, then by value.
bool KeyOptionGreater(const KVPair& a, const KVPair& b);

class KVCache {
 public:
  using const_iterator = std::deque<KVPair>::const_iterator;

  KVCache() = default;
  KVCache(std::initializer_list<KVPair> pairs);
  KVCache(const KVCache& other);
  KVCache(KVCache&& other) noexcept;
  KVCache& operator=(const KVCache& other);
  KVCache& operator=(KVCache&& other) noexcept;
  virtual ~KVCache();

  // Sets key to value: the first pair with this key takes the new value in
  // place, else the pair is appended. A negative key is ignored.
  void Insert(long key, long value);
  // Appends unconditionally, negative keys included.
  void add(const KVPair& pair);

  // Position of the first pair equal in both members, or -1.
  long Lookup(const KVPair& pair) const;
  // Value of the first pair with this key, or -1.
  long GetItem(long key) const;
  // The pair at position i; (-1, -1) when i is out of range.
  KVPair GetKV(long i) const;

  // Remove and return the first / last pair; (0, 0) on an empty list.
  KVPair pop_front();
  KVPair pop_back();

  // Insert()s every pair of other whose key is >= 0, in order.
  void merge(const KVCache& other);
  // This list followed by every pair of other whose key is >= 0 (add()ed, so
  // keys may repeat).
  KVCache operator+(const KVCache& other) const;
  KVCache& operator+=(const KVCache& other);
  // Equality as multisets of pairs.
  bool operator==(const KVCache& other) const;

  long size() const { return static_cast<long>(pairs_.size()); }
  bool empty() const { return pairs_.empty(); }
  void clear();

  // Helpers beyond the classic interface.
  bool Contains(const KVPair& pair) const { return Lookup(pair) >= 0; }
  bool HasKey(long key) const { return FirstPosition(key) >= 0; }
  // True when no key occurs twice (always the case for a list built with
  // Insert() only).
  bool HasUniqueKeys() const;
  const_iterator begin() const { return pairs_.begin(); }
  const_iterator end() const { return pairs_.end(); }

 private:
  // Long lists (the current settings of a big PPD) are searched through a
  // hash index from key to the position of its first pair. The index is
  // built on the first search of a long list, kept up to date by appends and
  // in-place replacements, and dropped by every other change; copies rebuild
  // their own. The subsystem runs on one thread, so the lazy build is safe.
  struct Index {
    std::unordered_map<long, std::size_t> first;  // key -> first position
    bool uniqueKeys = true;
  };
  static constexpr std::size_t kIndexThreshold = 24;

  long FirstPosition(long key) const;
  const Index* GetIndex() const;
  void NoteAppended(std::size_t position) const;
  void DropIndex() { index_.reset(); }

  std::deque<KVPair> pairs_;
  mutable std::unique_ptr<Index> index_;
};
