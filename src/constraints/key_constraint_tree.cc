// KeyConstraintTree: insertion, listing and the switching of constraint lists.
#include "constraints/key_constraint_tree.h"

void KeyConstraintTree::insert(long value, const KVPair& item) {
  // try_emplace leaves an existing entry as it is, so only a trigger value seen for the first time
  // gets a list (owned by value); an entry that DisableConstraints set to null stays null and the
  // item is dropped.
  auto [it, created] = active_.try_emplace(value);
  if (created) it->second.emplace(value);
  if (it->second) it->second->insert(item);
}

ItemConstraintList KeyConstraintTree::GetItemConstraintList(long value) const {
  ItemConstraintList list(value);
  if (value != -1) {
    // Going through FindActive means a trigger that is absent or switched off adds nothing, so the
    // caller gets an empty list owned by value.
    if (const ItemConstraintList* found = FindActive(value)) list += *found;
    return list;
  }
  // For -1 the result is owned by -1 and gathers the items of each non-null entry in turn.
  for (const auto& [trigger, items] : active_) {
    if (items) list += *items;
  }
  return list;
}

const ItemConstraintList* KeyConstraintTree::FindActive(long value) const {
  auto it = active_.find(value);
  // Absent entries and null entries both answer null, so callers need not tell them apart.
  return it == active_.end() || !it->second ? nullptr : &*it->second;
}

namespace {

// The entries of a map the pattern value selects: the one entry of that
// trigger value, or every entry for -1.
template <typename Map, typename Visit>
void ForEachSelected(Map& map, long value, Visit visit) {
  if (value != -1) {
    // Uses find, so selecting a value never adds an entry to the map.
    auto it = map.find(value);
    if (it != map.end()) visit(it->first, it->second);
    return;
  }
  for (auto& [trigger, items] : map) visit(trigger, items);
}

bool Matches(const KVPair& item, long key2, long value2) {
  // Example: item (5, 3) matches key2 5 with value2 -1 or 3, but not with value2 4 or key2 6.
  return item.first == key2 && (value2 == -1 || item.second == value2);
}

}  // namespace

KeyConstraintTree::PairSet KeyConstraintTree::DisableConstraints(long value, long key2,
                                                                 long value2) {
  PairSet switched;
  if (!disabled_) disabled_ = std::make_unique<ListMap>();
  ForEachSelected(active_, value, [&](long trigger, std::optional<ItemConstraintList>& items) {
    if (!items) return;
    (*disabled_)[trigger] = *items;
    if (key2 < 0) {
      switched.insert(items->items().begin(), items->items().end());
      // A null entry makes insert skip this trigger and FindActive report nothing until
      // EnableConstraints restores it.
      items.reset();  // every constraint of this trigger value is off
      return;
    }
    // The pattern case rebuilds the list without the matching items and adds nothing to switched.
    ItemConstraintList kept(trigger);
    for (const KVPair& item : items->items()) {
      if (!Matches(item, key2, value2)) kept.insert(item);
    }
    items = std::move(kept);
  });
  return switched;
}

KeyConstraintTree::PairSet KeyConstraintTree::EnableConstraints(long value, long key2,
                                                                long value2) {
  PairSet restored;
  if (!disabled_) return restored;  // nothing was ever switched off
  ForEachSelected(*disabled_, value,
                  [&](long trigger, const std::optional<ItemConstraintList>& saved) {
    if (!saved) return;
    std::optional<ItemConstraintList>& items = active_[trigger];
    if (key2 < 0) {
      // With key2 < 0 the saved list replaces the active entry as it stands, undoing a wholesale
      // switch-off.
      items = *saved;
      restored.insert(saved->items().begin(), saved->items().end());
      return;
    }
    // The set merges current items with the matching saved ones, dropping repeats; the rebuilt
    // list is in ascending pair order. Example: active {(5,1)}, saved {(5,1),(5,2),(6,1)}, key2 5,
    // value2 -1 gives {(5,1),(5,2)}.
    PairSet merged;
    if (items) merged.insert(items->items().begin(), items->items().end());
    for (const KVPair& item : saved->items()) {
      if (Matches(item, key2, value2)) merged.insert(item);
    }
    ItemConstraintList rebuilt(trigger);
    for (const KVPair& item : merged) rebuilt.insert(item);
    items = std::move(rebuilt);
  });
  return restored;
}
