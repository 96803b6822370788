// ConstraintsEngine: Test, the breadth-first Solve and the listing queries.
#include "constraints/constraints_engine.h"

#include <memory>
#include <optional>
#include <set>

namespace {

// The list GetConstraintList(key, value) would hand out, borrowed from the
// forest when one entry answers it (any value but the -1 pattern).
struct ConstraintListRef {
  // Set only for the -1 pattern, where the forest builds a new list; list then points into it, so
  // the ref must outlive every use of list.
  std::unique_ptr<ItemConstraintList> owned;
  const ItemConstraintList* list = nullptr;
};

ConstraintListRef ConstraintListOf(const ConstraintForest* forest, long key, long value) {
  ConstraintListRef ref;
  if (forest == nullptr) return ref;
  if (value == -1) {
    ref.owned = forest->GetConstraintList(key, value);
    ref.list = ref.owned.get();
  } else {
    // Borrowed without a copy; null when (key, value) has no active list.
    ref.list = forest->FindActive(key, value);
  }
  return ref;
}

std::optional<KeyForest::Choices> ChoicesOf(const KeyForest* keys, long key) {
  if (keys == nullptr) return std::nullopt;
  return keys->GetItems(key);
}

}  // namespace

// The current settings with a change applied (KVCache::Insert of every pair
// of the change, in order), answering membership questions without copying
// the current settings. A current list with repeated keys, which Insert
// would treat position by position, is copied once instead.
class ConstraintsEngine::StateView {
 public:
  StateView(const KVCache* current, const KVCache& delta) : current_(current), delta_(delta) {
    // Only a current list with repeated keys pays for a copy; the change is then replayed on it
    // with Insert, in order, so Contains asks the copy alone.
    if (current_ != nullptr && !current_->HasUniqueKeys()) {
      copy_ = std::make_unique<KVCache>(*current_);
      for (const KVPair& pair : delta_) copy_->Insert(pair.first, pair.second);
    }
  }

  bool Contains(const KVPair& pair) const {
    if (copy_) return copy_->Contains(pair);
    // A pair with a negative key is answered by the current settings alone, whatever the change
    // holds.
    if (pair.first >= 0) {
      // The last value the change gives a key is the one that stays.
      for (auto it = delta_.end(); it != delta_.begin();) {
        --it;
        if (it->first == pair.first) return it->second == pair.second;
      }
    }
    return current_ != nullptr && current_->Contains(pair);
  }

 private:
  const KVCache* current_;
  const KVCache& delta_;
  std::unique_ptr<KVCache> copy_;
};

ConstraintsEngine::ConstraintsEngine(const KVCache* current, const ConstraintForest* forest,
                                     const KeyForest* keys, const KVCache* locked)
    : current_(current), forest_(forest), keys_(keys), locked_(locked) {}

ConstraintsEngine::Result ConstraintsEngine::Test(const KVCache* delta) const {
  Result result;
  if (delta == nullptr || forest_ == nullptr) return result;
  StateView state(current_, *delta);
  for (const KVPair& change : *delta) {
    ConstraintListRef ref = ConstraintListOf(forest_, change.first, change.second);
    if (ref.list == nullptr) continue;
    std::span<const KVPair> items = ref.list->items();
    // Items are walked from the last, so conflicts and alternatives come out in reverse list
    // order. Example: change (3,1) rules out (7,0), the state holds (7,0) and key 7 has choices 0,
    // 1, 2: (7,0) is a conflict and (7,2), (7,1) are alternatives, unless the list of (3,1) rules
    // them out as well.
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
      if (!state.Contains(*item)) continue;
      result.conflicts.add(*item);
      std::optional<KeyForest::Choices> choices = ChoicesOf(keys_, item->first);
      if (!choices) continue;
      for (auto choice = choices->rbegin(); choice != choices->rend(); ++choice) {
        KVPair alternative{item->first, *choice};
        if (*choice != item->second && !ref.list->Contains(alternative)) {
          result.alternatives.add(alternative);
        }
      }
    }
  }
  return result;
}

bool ConstraintsEngine::HasConflict(const KVCache* delta) const {
  if (delta == nullptr || forest_ == nullptr) return false;
  StateView state(current_, *delta);
  for (const KVPair& change : *delta) {
    ConstraintListRef ref = ConstraintListOf(forest_, change.first, change.second);
    if (ref.list == nullptr) continue;
    for (const KVPair& item : ref.list->items()) {
      if (state.Contains(item)) return true;
    }
  }
  return false;
}

KVCache ConstraintsEngine::TestLockedStatus(KVCache* alternatives) const {
  KVCache lockedKeys;
  if (alternatives == nullptr || locked_ == nullptr || locked_->empty()) return lockedKeys;
  KVCache kept;
  for (const KVPair& alternative : *alternatives) {
    bool isLocked = false;
    for (const KVPair& lock : *locked_) {
      // A lock with value -1 locks every value of its key.
      if (lock.first == alternative.first && (lock.second == -1 || lock.second == alternative.second)) {
        isLocked = true;
        break;
      }
    }
    if (isLocked) {
      long currentValue = current_ == nullptr ? -1 : current_->GetItem(alternative.first);
      // The locked key is reported with its current value, not with the alternative's.
      lockedKeys.Insert(alternative.first, currentValue);
    } else {
      kept.add(alternative);
    }
  }
  *alternatives = std::move(kept);
  return lockedKeys;
}

ConstraintsEngine::Result ConstraintsEngine::Solve(KVCache* delta, bool keepChosen) {
  if (delta == nullptr) return Result{};
  // Clearing before and after keeps the queued and visited states of one search out of the next
  // and restarts the expansion count.
  purge();
  Result result = RSolve(delta, keepChosen);
  purge();
  return result;
}

// One expansion after another: each takes the next queued state, so the
// states are tried breadth-first.
ConstraintsEngine::Result ConstraintsEngine::RSolve(KVCache* delta, bool keepChosen) {
  for (;;) {
    ++callCount_;
    Result first = Test(delta);
    if (first.conflicts.empty()) return first;
    // The count includes this pass, so at most kMaxExpansions passes run in one Solve; the last
    // conflicts found are returned.
    if (callCount_ >= kMaxExpansions) return first;  // give up unresolved

    KVCache lockedKeys = TestLockedStatus(&first.alternatives);
    // Only a locked key met at the start is reported; later ones merely
    // leave the alternatives.
    if (callCount_ == 1 && !lockedKeys.empty()) return Result{std::move(lockedKeys), KVCache()};

    while (!first.alternatives.empty()) {
      KVPair alternative = first.alternatives.pop_front();
      // The change grows as alternatives are tried, so with keepChosen a key set by an earlier
      // alternative of this pass is skipped too.
      if (keepChosen && delta->HasKey(alternative.first)) continue;
      // The changes accumulate across alternatives on purpose.
      delta->Insert(alternative.first, alternative.second);
      Result next = Test(delta);
      if (next.conflicts.empty()) return next;
      // queueFull_ is set once the queue exceeds kMaxQueuedStates, so it may hold one state more,
      // and stays set until purge. Only expanded states are checked, so a state still waiting can
      // be queued twice.
      if (!queueFull_ && !WasVisited(*delta)) {
        queue_.push_back(*delta);
        if (queue_.size() > kMaxQueuedStates) queueFull_ = true;
      }
    }

    // Nothing left to expand: the conflicts of this pass come back unresolved, and delta keeps
    // every alternative inserted in it.
    if (queue_.empty()) return first;
    // The front state moves to visited_ first and delta is copied from there, so WasVisited sees
    // it from now on.
    visited_.push_front(std::move(queue_.front()));
    queue_.pop_front();
    *delta = visited_.front();
  }
}

bool ConstraintsEngine::WasVisited(const KVCache& state) const {
  for (const KVCache& seen : visited_) {
    if (seen == state) return true;
  }
  return false;
}

void ConstraintsEngine::purge() {
  queue_.clear();
  visited_.clear();
  queueFull_ = false;
  callCount_ = 0;
}

KVCache ConstraintsEngine::ListCurrentConstraints(long key) const {
  KVCache excluded;
  if (key < 0 || current_ == nullptr) return excluded;
  std::optional<KeyForest::Choices> choices = ChoicesOf(keys_, key);
  if (!choices) return excluded;
  // A choice is listed once, on the first pair of its list that the current settings hold; a
  // choice with no list is never listed.
  for (long value : *choices) {
    ConstraintListRef ref = ConstraintListOf(forest_, key, value);
    if (ref.list == nullptr) continue;
    for (const KVPair& item : ref.list->items()) {
      if (current_->Contains(item)) {
        excluded.add({key, value});
        break;
      }
    }
  }
  return excluded;
}

KVCache ConstraintsEngine::ListBlockingConstraints(long keyA, long valueA, long keyC) const {
  KVCache blocking;
  if (keyA < 0 || valueA < 0 || keyC < 0) return blocking;
  std::optional<KeyForest::Choices> choicesA = ChoicesOf(keys_, keyA);
  if (!choicesA) return blocking;
  std::set<long> others;
  // Negative choices and valueA itself are left out of the set a keyC choice must match.
  for (long value : *choicesA) {
    if (value >= 0 && value != valueA) others.insert(value);
  }
  std::optional<KeyForest::Choices> choicesC = ChoicesOf(keys_, keyC);
  if (!choicesC) return blocking;
  for (long choice : *choicesC) {
    std::set<long> excluded;
    ConstraintListRef ref = ConstraintListOf(forest_, keyC, choice);
    if (ref.list != nullptr) {
      for (const KVPair& item : ref.list->items()) {
        if (item.first == keyA) excluded.insert(item.second);
      }
    }
    // Example: keyA choices 0, 1, 2 with valueA 1 give others {0, 2}; a keyC choice ruling out
    // (keyA,0) and (keyA,2) blocks, while one ruling out only (keyA,0), or also (keyA,1), does
    // not. With others empty, each keyC choice without a keyA constraint matches.
    if (excluded == others) blocking.add({keyC, choice});
  }
  return blocking;
}

KVCache ConstraintsEngine::ListScreenedConstraints(const KVCache& items, bool exact,
                                                   long key) const {
  KVCache screened;
  std::optional<KeyForest::Choices> choices = ChoicesOf(keys_, key);
  if (!choices) return screened;
  for (long value : *choices) {
    ConstraintListRef ref = ConstraintListOf(forest_, key, value);
    if (ref.list == nullptr) continue;
    KVCache met;
    for (const KVPair& item : ref.list->items()) {
      if (items.Contains(item)) met.add(item);
    }
    // met keeps list order and repeats; a choice is kept when any item is met, or with exact only
    // when met equals items.
    if (!met.empty() && (!exact || met == items)) screened.Insert(key, value);
  }
  return screened;
}
