// ItemConstraintList: the (key, value) pairs constrained by one trigger value.
#pragma once

#include <optional>
#include <vector>

#include "constraints/kv_cache.h"

// Kind of a constraint line; accepted by the insertion operations, which do
// not record it (each kind has its own forest).
enum class ConstraintType { kConstraint, kRequires };

class ItemConstraintList {
 public:
  explicit ItemConstraintList(long owner = -1) : owner_(owner) {}
  virtual ~ItemConstraintList() = default;
  ItemConstraintList(const ItemConstraintList&) = default;
  ItemConstraintList& operator=(const ItemConstraintList&) = default;
  ItemConstraintList(ItemConstraintList&&) noexcept = default;
  ItemConstraintList& operator=(ItemConstraintList&&) noexcept = default;

  // Append (duplicates allowed).
  void insert(long key, long value, ConstraintType type = ConstraintType::kConstraint);
  void insert(const KVPair& item) { items_.push_back(item); }

  long size() const { return static_cast<long>(items_.size()); }
  // The pair at position i, or nothing when i is out of range.
  std::optional<KVPair> operator[](long i) const;
  // This list followed by the other list's pairs (owner of this list).
  ItemConstraintList operator+(const ItemConstraintList& other) const;
  ItemConstraintList& operator+=(const ItemConstraintList& other);

  long owner() const { return owner_; }
  const std::vector<KVPair>& items() const { return items_; }
  bool Contains(const KVPair& item) const;

 private:
  long owner_;
  std::vector<KVPair> items_;
};
