// ConstraintForest: all constraints of one kind, by trigger key and value.
// forest[key1] active[value1] holds (key2, value2) when option key1 set to
// value1 rules out (or, for the requires forest, requires) key2 = value2.
#pragma once

#include <memory>
#include <unordered_map>

#include "constraints/key_constraint_tree.h"

class ConstraintForest {
 public:
  ConstraintForest() = default;
  ConstraintForest(const ConstraintForest&) = delete;
  ConstraintForest& operator=(const ConstraintForest&) = delete;
  virtual ~ConstraintForest() = default;

  void insert(long key1, long value1, const KVPair& item);
  void insert(long key1, long value1, long key2, long value2,
              ConstraintType type = ConstraintType::kConstraint);

  // Null when key1 has no constraints; otherwise a new list, possibly empty,
  // of the items triggered by (key1, value1) (value1 -1: by any value).
  std::unique_ptr<ItemConstraintList> GetConstraintList(long key1, long value1) const;

  // Switch constraints off / on (see KeyConstraintTree); key1 -1 means every
  // key. Switching whole lists also switches the mirror constraints that
  // point back at (key1, value1). False when key1 has no constraints.
  bool DisableConstraints(long key1, long value1, long key2, long value2);
  bool EnableConstraints(long key1, long value1, long key2, long value2);

  void clear() { trees_.clear(); }
  // Room for `keys` trigger keys without rehashing the map.
  void reserve(std::size_t keys) { trees_.reserve(keys); }

  // The active list of exactly (key1, value1) without a copy, or null.
  const ItemConstraintList* FindActive(long key1, long value1) const;
  const KeyConstraintTree* FindTree(long key1) const;

 private:
  // By trigger key. Nothing walks the trees in key order (switching every
  // key switches each tree on its own), so a hash map: the parse and every
  // constraint question look a key up. The map's nodes hold the trees
  // themselves (a node never moves), one allocation per key.
  std::unordered_map<long, KeyConstraintTree> trees_;
};
