// KeyConstraintTree: every constraint triggered by one option key, by the
// trigger's choice, with the lists that have been switched off set aside.
#pragma once

#include <memory>
#include <optional>
#include <set>

#include "constraints/index_map.h"
#include "constraints/item_constraint_list.h"

class KeyConstraintTree {
 public:
  using PairSet = std::set<KVPair>;

  explicit KeyConstraintTree(long key) : key_(key) {}
  KeyConstraintTree(const KeyConstraintTree&) = delete;
  KeyConstraintTree& operator=(const KeyConstraintTree&) = delete;
  ~KeyConstraintTree() = default;

  // Appends item to the list of trigger value; creates the list on first use.
  // A list that was switched off wholesale (null entry) takes nothing.
  void insert(long value, const KVPair& item);

  // A new list (owner value) with the items of the active entry for value,
  // or of every active entry in ascending order when value is -1.
  ItemConstraintList GetItemConstraintList(long value) const;

  // Switch off the constraints of trigger value (-1: every trigger value):
  // all of them when key2 < 0, returning them, else only those on key2 with
  // value2 (-1: any value), returning nothing. The old lists are set aside.
  PairSet DisableConstraints(long value, long key2, long value2);
  // Restore what DisableConstraints set aside, with the same patterns;
  // returns the restored items when key2 < 0.
  PairSet EnableConstraints(long value, long key2, long value2);

  long key() const { return key_; }
  // The active list of exactly this trigger value, or null when there is
  // none or it is switched off.
  const ItemConstraintList* FindActive(long value) const;

 private:
  // The lists by trigger value, sorted by value. A key has a handful of
  // trigger values and a large PPD thousands of lists, where a tree node per
  // list would cost more than most lists hold; the lists sit in the entries
  // themselves. An empty entry is a list switched off wholesale.
  using ListMap = IndexMap<std::optional<ItemConstraintList>>;

  long key_;
  ListMap active_;
  // Made by the first DisableConstraints: most trees are never switched,
  // and a large PPD has thousands of them.
  std::unique_ptr<ListMap> disabled_;
};
