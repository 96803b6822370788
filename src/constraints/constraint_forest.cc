// ConstraintForest: trees by trigger key, and the mirrored switching.
#include "constraints/constraint_forest.h"

// A new key1 gets a tree constructed from key1 itself; an existing tree is reused, and the pair is
// appended under value1.
void ConstraintForest::insert(long key1, long value1, const KVPair& item) {
  trees_.try_emplace(key1, key1).first->second.insert(value1, item);
}

// The type is dropped, so this overload files the pair exactly as the KVPair form does.
void ConstraintForest::insert(long key1, long value1, long key2, long value2,
                              ConstraintType /*type*/) {
  insert(key1, value1, KVPair{key2, value2});
}

const KeyConstraintTree* ConstraintForest::FindTree(long key1) const {
  auto it = trees_.find(key1);
  return it == trees_.end() ? nullptr : &it->second;
}

std::unique_ptr<ItemConstraintList> ConstraintForest::GetConstraintList(long key1,
                                                                        long value1) const {
  const KeyConstraintTree* tree = FindTree(key1);
  if (tree == nullptr) return nullptr;
  return std::make_unique<ItemConstraintList>(tree->GetItemConstraintList(value1));
}

const ItemConstraintList* ConstraintForest::FindActive(long key1, long value1) const {
  const KeyConstraintTree* tree = FindTree(key1);
  return tree == nullptr ? nullptr : tree->FindActive(value1);
}

bool ConstraintForest::DisableConstraints(long key1, long value1, long key2, long value2) {
  // Every tree is switched with the same value1, key2 and value2, mirrors are not followed, and
  // the answer is true even for an empty forest.
  if (key1 == -1) {
    for (auto& [key, tree] : trees_) tree.DisableConstraints(value1, key2, value2);
    return true;
  }
  auto it = trees_.find(key1);
  if (it == trees_.end()) return false;
  KeyConstraintTree::PairSet switched = it->second.DisableConstraints(value1, key2, value2);
  // The mirror constraints point back at (key1, value1).
  for (const KVPair& mirror : switched) {
    // Each switched pair becomes a trigger whose list is switched for (key1, value1); a pair whose
    // key has no tree makes that call return false, which is ignored here.
    DisableConstraints(mirror.first, mirror.second, key1, value1);
  }
  return true;
}

bool ConstraintForest::EnableConstraints(long key1, long value1, long key2, long value2) {
  if (key1 == -1) {
    for (auto& [key, tree] : trees_) tree.EnableConstraints(value1, key2, value2);
    return true;
  }
  auto it = trees_.find(key1);
  if (it == trees_.end()) return false;
  KeyConstraintTree::PairSet restored = it->second.EnableConstraints(value1, key2, value2);
  for (const KVPair& mirror : restored) {
    // A negative key1 other than -1 reaches this line, and its mirrors are then enabled for value
    // -1 instead of value1, while DisableConstraints passes value1 as is.
    EnableConstraints(mirror.first, mirror.second, key1, key1 < 0 ? -1 : value1);
  }
  return true;
}
