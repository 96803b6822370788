// ConstraintsEngine: tests a proposed change of settings against the
// constraint forest and searches breadth-first for a consistent set.
#pragma once

#include <deque>

#include "constraints/constraint_forest.h"
#include "constraints/key_forest.h"
#include "constraints/kv_cache.h"

namespace orlix {

// What a test found: the current pairs the change collides with, and the
// pairs that would lift a collision (neither sorted nor de-duplicated).
struct ConstraintTestResult {
  KVCache conflicts;
  KVCache alternatives;
};

}  // namespace orlix

class ConstraintsEngine {
 public:
  using Result = orlix::ConstraintTestResult;

  // Bounds of one Solve: expansions, and queued states.
  static constexpr long kMaxExpansions = 129;
  static constexpr std::size_t kMaxQueuedStates = 128;

  ConstraintsEngine() = default;
  // The engine reads its inputs through these pointers on every call and
  // owns none of them; locked may be null. A null input acts as empty.
  ConstraintsEngine(const KVCache* current, const ConstraintForest* forest,
                    const KeyForest* keys, const KVCache* locked);
  ConstraintsEngine(const ConstraintsEngine&) = delete;
  ConstraintsEngine& operator=(const ConstraintsEngine&) = delete;
  virtual ~ConstraintsEngine() = default;

  // Which current settings the change delta collides with, and which other
  // choices of the colliding keys would avoid it. Changes nothing.
  Result Test(const KVCache* delta) const;
  // True when Test(delta) would report a conflict; stops at the first one.
  bool HasConflict(const KVCache* delta) const;

  // Breadth-first search for a consistent state starting from delta, which
  // is left holding the settings the search ended on. Empty conflicts in the
  // result means solved. keepChosen: never change a key delta already sets.
  Result Solve(KVCache* delta, bool keepChosen);

  // Removes from alternatives the pairs that locked forbids, and returns the
  // locked keys met, each with its current value (-1 when not set).
  KVCache TestLockedStatus(KVCache* alternatives) const;

  // The choices of key that the current settings rule out.
  KVCache ListCurrentConstraints(long key) const;
  // The choices of keyC that rule out every choice of keyA but valueA.
  KVCache ListBlockingConstraints(long keyA, long valueA, long keyC) const;
  // The choices of key whose constraints meet items (exact: meet all of
  // items, as a multiset).
  KVCache ListScreenedConstraints(const KVCache& items, bool exact, long key) const;

  // Forgets the search state of a Solve.
  void purge();

 private:
  class StateView;
  Result RSolve(KVCache* delta, bool keepChosen);
  bool WasVisited(const KVCache& state) const;

  const KVCache* current_ = nullptr;
  const ConstraintForest* forest_ = nullptr;
  const KeyForest* keys_ = nullptr;
  const KVCache* locked_ = nullptr;

  std::deque<KVCache> queue_;
  std::deque<KVCache> visited_;  // most recent first
  bool queueFull_ = false;
  long callCount_ = 0;
};
