// ItemConstraintList: the (key, value) pairs constrained by one trigger value.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "constraints/kv_cache.h"

// Kind of a constraint line; accepted by the insertion operations, which do
// not record it (each kind has its own forest).
enum class ConstraintType { kConstraint, kRequires };

class ItemConstraintList {
 public:
  explicit ItemConstraintList(long owner = -1) : owner_(owner) {}
  ~ItemConstraintList() = default;
  ItemConstraintList(const ItemConstraintList&) = default;
  ItemConstraintList& operator=(const ItemConstraintList&) = default;
  ItemConstraintList(ItemConstraintList&&) noexcept = default;
  ItemConstraintList& operator=(ItemConstraintList&&) noexcept = default;

  // Append (duplicates allowed).
  void insert(long key, long value, ConstraintType type = ConstraintType::kConstraint);
  void insert(const KVPair& item);

  long size() const { return static_cast<long>(items().size()); }
  // The pair at position i, or nothing when i is out of range.
  std::optional<KVPair> operator[](long i) const;
  // This list followed by the other list's pairs (owner of this list).
  ItemConstraintList operator+(const ItemConstraintList& other) const;
  ItemConstraintList& operator+=(const ItemConstraintList& other);

  long owner() const { return owner_; }
  // The pairs in insertion order; valid until the list changes.
  std::span<const KVPair> items() const {
    if (heap_.empty()) return {inline_.data(), inlineCount_};
    return heap_;
  }
  bool Contains(const KVPair& item) const;

 private:
  // Most lists hold one pair or two (a constraint line names one, and a
  // whole-option line adds one per choice): they sit in the list itself,
  // which spares a block per list. A longer list keeps all its pairs on
  // the heap.
  static constexpr std::size_t kInlinePairs = 2;

  long owner_;
  std::size_t inlineCount_ = 0;  // pairs in inline_ while heap_ is empty
  std::array<KVPair, kInlinePairs> inline_{};
  std::vector<KVPair> heap_;
};
