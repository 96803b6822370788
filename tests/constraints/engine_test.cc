// ConstraintsEngine: Test, Solve and the listing queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "constraints/constraints_engine.h"

namespace {

using Pairs = std::vector<KVPair>;
// Copies the pairs in iteration order, so EXPECT_EQ checks order as well as content.
Pairs ToPairs(const KVCache& cache) { return {cache.begin(), cache.end()}; }

// Keys A, B, C with their choices.
constexpr long A = 1, B = 2, C = 3;
// B has three choices, so a conflict on B can leave two alternatives; A and C have two each.
constexpr long a1 = 11, a2 = 12, b1 = 21, b2 = 22, b3 = 23, c1 = 31, c2 = 32;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (long v : {a1, a2}) keys.insert(A, v);
    for (long v : {b1, b2, b3}) keys.insert(B, v);
    for (long v : {c1, c2}) keys.insert(C, v);
  }
  // The engine gets pointers to the fixture's members, so tests fill forest and current before
  // calling this. The optional locked cache names keys or pairs that Solve may not change.
  ConstraintsEngine Engine(const KVCache* locked = nullptr) {
    return ConstraintsEngine(&current, &forest, &keys, locked);
  }
  KVCache current;
  ConstraintForest forest;
  KeyForest keys;
};

TEST_F(EngineTest, TestCases) {
  struct Case {
    const char* name;
    Pairs constraints;  // (A, a1) excludes each of these
    KVCache current;
    // The change is applied in order over current; a value of -1 stands for any value of that key,
    // as the last row shows.
    KVCache delta;
    Pairs conflicts;
    // These are the other choices of each conflicting key, last first, without those the same list
    // also excludes.
    Pairs alternatives;
  };
  // Trace of the second row: applying (A, a1) to {B b1, A a2} gives {B b1, A a1}. (B, b1) is
  // excluded and still set, so it conflicts, and B's remaining choices come back reversed as b3,
  // b2. In the "repeated keys" row, b3 replaces only the first B pair, so b2 stays set and
  // conflicts.
  const Case cases[] = {
      {"no list for the change", {{B, b1}}, {{B, b1}}, {{A, a2}}, {}, {}},
      {"conflict offers the other choices, last first",
       {{B, b1}}, {{B, b1}, {A, a2}}, {{A, a1}}, {{B, b1}}, {{B, b3}, {B, b2}}},
      {"alternatives the same list excludes are not offered",
       {{B, b1}, {B, b3}}, {{B, b1}}, {{A, a1}}, {{B, b1}}, {{B, b2}}},
      {"list excludes every other choice", {{C, c1}, {C, c2}}, {{C, c2}}, {{A, a1}}, {{C, c2}}, {}},
      {"constrained pair not set", {{B, b1}}, {{B, b2}}, {{A, a1}}, {}, {}},
      {"the change itself sets the constrained pair",
       {{C, c2}}, {{C, c1}}, {{C, c2}, {A, a1}}, {{C, c2}}, {{C, c1}}},
      {"the change moves the constrained key away", {{B, b1}}, {{B, b1}}, {{B, b2}, {A, a1}}, {}, {}},
      {"last value of a key in the change counts",
       {{B, b1}}, {{B, b2}}, {{B, b1}, {B, b2}, {A, a1}}, {}, {}},
      {"items are taken last first", {{B, b1}, {C, c1}}, {{B, b1}, {C, c1}}, {{A, a1}},
       {{C, c1}, {B, b1}}, {{C, c2}, {B, b3}, {B, b2}}},
      {"repeated keys in the current list: only the first is replaced",
       {{B, b2}}, {{B, b1}, {B, b2}}, {{B, b3}, {A, a1}}, {{B, b2}}, {{B, b3}, {B, b1}}},
      {"any value of the changed key", {{B, b1}}, {{B, b1}}, {{A, -1}}, {{B, b1}}, {{B, b3}, {B, b2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConstraintForest caseForest;
    // Every row hangs its constraints off (A, a1), so only a change of A to a1 or to any value can
    // conflict.
    for (const KVPair& item : c.constraints) caseForest.insert(A, a1, item);
    ConstraintsEngine engine(&c.current, &caseForest, &keys, nullptr);
    ConstraintsEngine::Result result = engine.Test(&c.delta);
    EXPECT_EQ(ToPairs(result.conflicts), c.conflicts);
    EXPECT_EQ(ToPairs(result.alternatives), c.alternatives);
    // HasConflict must agree with whether Test found any conflict.
    EXPECT_EQ(engine.HasConflict(&c.delta), !c.conflicts.empty());
  }
}

// Test must answer exactly as if it applied the change to a copy of the
// current settings, also for long lists and lists with repeated keys.
TEST_F(EngineTest, TestAgreesWithACopiedState) {
  // A fixed seed keeps each round reproducible from its printed number.
  std::mt19937 random(11);
  KeyForest manyKeys;
  for (long k = 0; k < 60; ++k) {
    for (long v = 0; v < 4; ++v) manyKeys.insert(k, 100 + v);
  }
  ConstraintForest manyConstraints;
  for (int i = 0; i < 400; ++i) {
    manyConstraints.insert(random() % 60, 100 + random() % 4, random() % 60, 100 + random() % 4);
  }
  for (int round = 0; round < 300; ++round) {
    KVCache state;
    long length = random() % 80;
    for (long i = 0; i < length; ++i) {
      KVPair pair{static_cast<long>(random() % 60), 100 + static_cast<long>(random() % 4)};
      // Every third round builds the state with add, which keeps repeated keys; the other rounds
      // use Insert, which replaces a key's first pair.
      if (round % 3 == 0) state.add(pair); else state.Insert(pair.first, pair.second);
    }
    KVCache delta;
    for (long i = 0, n = 1 + random() % 3; i < n; ++i) {
      // Keys run from -1 to 59. The -1 key is dropped by Insert when the copy is built, but it is
      // still passed to GetConstraintList below.
      delta.add({static_cast<long>(random() % 61) - 1, 100 + static_cast<long>(random() % 4)});
    }
    KVCache applied = state;
    for (const KVPair& p : delta) applied.Insert(p.first, p.second);
    Pairs expected;
    // The model answer takes each change in delta order, walks its list last first, and keeps the
    // pairs found in the applied copy.
    for (const KVPair& change : delta) {
      auto list = manyConstraints.GetConstraintList(change.first, change.second);
      if (!list) continue;
      for (auto it = list->items().rbegin(); it != list->items().rend(); ++it) {
        if (std::find(applied.begin(), applied.end(), *it) != applied.end()) expected.push_back(*it);
      }
    }
    ConstraintsEngine engine(&state, &manyConstraints, &manyKeys, nullptr);
    ASSERT_EQ(ToPairs(engine.Test(&delta).conflicts), expected) << "round " << round;
    ASSERT_EQ(engine.HasConflict(&delta), !expected.empty());
  }
}

// A default engine has no current list, forest or keys, and a null delta leaves nothing to test.
// Either way every query answers empty instead of failing.
TEST_F(EngineTest, NullInputsAnswerEmpty) {
  ConstraintsEngine empty;
  KVCache delta{{A, a1}};
  EXPECT_EQ(empty.Test(&delta).conflicts.size(), 0);
  EXPECT_EQ(empty.Solve(&delta, false).conflicts.size(), 0);
  EXPECT_EQ(empty.ListCurrentConstraints(A).size(), 0);
  ConstraintsEngine engine = Engine();
  EXPECT_EQ(engine.Test(nullptr).conflicts.size(), 0);
  EXPECT_EQ(engine.Solve(nullptr, false).conflicts.size(), 0);
  EXPECT_EQ(engine.TestLockedStatus(nullptr).size(), 0);
}

TEST_F(EngineTest, SolveFindsTheFirstFreeAlternative) {
  // The conflict on b1 offers b3 then b2. b3 is tried first and clashes with nothing, so Solve
  // appends (B, b3) to the delta.
  forest.insert(A, a1, B, b1);
  current = {{A, a2}, {B, b1}};
  KVCache delta{{A, a1}};
  ConstraintsEngine engine = Engine();
  ConstraintsEngine::Result result = engine.Solve(&delta, false);
  EXPECT_EQ(result.conflicts.size(), 0);
  EXPECT_EQ(ToPairs(delta), (Pairs{{A, a1}, {B, b3}}));
}

TEST_F(EngineTest, SolveExpandsQueuedStates) {
  // b3 and b2 both run into C = c1: the first queued state (b3) is expanded
  // next and settled with c2.
  forest.insert(A, a1, B, b1);
  forest.insert(B, b3, C, c1);
  forest.insert(B, b2, C, c1);
  // Current C = c1 makes both B alternatives conflict in turn.
  current = {{B, b1}, {C, c1}};
  KVCache delta{{A, a1}};
  ConstraintsEngine engine = Engine();
  EXPECT_EQ(engine.Solve(&delta, false).conflicts.size(), 0);
  EXPECT_EQ(ToPairs(delta), (Pairs{{A, a1}, {B, b3}, {C, c2}}));
}

TEST_F(EngineTest, SolveReportsALockedKeyMetFirst) {
  forest.insert(A, a1, B, b1);
  current = {{A, a2}, {B, b1}};
  // A value of -1 locks every choice of B. The conflict is then reported with no alternatives, and
  // the delta is left as it was.
  KVCache locked{{B, -1}};
  KVCache delta{{A, a1}};
  ConstraintsEngine engine = Engine(&locked);
  ConstraintsEngine::Result result = engine.Solve(&delta, false);
  EXPECT_EQ(ToPairs(result.conflicts), (Pairs{{B, b1}}));
  EXPECT_EQ(result.alternatives.size(), 0);
  EXPECT_EQ(ToPairs(delta), (Pairs{{A, a1}}));

  // Locking a single choice only takes that choice out.
  locked = {{B, b3}};
  KVCache alternatives{{B, b3}, {B, b2}};
  // The locked b3 is removed from the passed cache in place.
  EXPECT_EQ(ToPairs(engine.TestLockedStatus(&alternatives)), (Pairs{{B, b1}}));
  EXPECT_EQ(ToPairs(alternatives), (Pairs{{B, b2}}));
  KVCache partly{{A, a1}};
  // b3 is the first alternative tried and it is locked, so Solve reports it instead of moving on
  // to b2.
  EXPECT_EQ(engine.Solve(&partly, false).conflicts.size(), 1);  // b3 locked: reported
}

TEST_F(EngineTest, SolveWithKeepChosenNeverChangesTheUsersChoices) {
  forest.insert(A, a1, B, b1);
  KVCache delta{{A, a1}, {B, b1}};
  ConstraintsEngine engine = Engine();
  // With keepChosen set, B = b1 comes from the delta itself, so it is only reported.
  ConstraintsEngine::Result kept = engine.Solve(&delta, true);
  EXPECT_EQ(ToPairs(kept.conflicts), (Pairs{{B, b1}}));
  EXPECT_EQ(kept.alternatives.size(), 0);
  EXPECT_EQ(ToPairs(delta), (Pairs{{A, a1}, {B, b1}}));

  // Without keepChosen, the same delta gets its B pair replaced in place by b3.
  EXPECT_EQ(engine.Solve(&delta, false).conflicts.size(), 0);
  EXPECT_EQ(ToPairs(delta), (Pairs{{A, a1}, {B, b3}}));
}

// A chain K1..Kn where setting Ki to y rules out K(i+1) = x, with every key
// at x: each expansion settles one more key, so a chain needs n - 1 of them.
class SolveChainTest : public ::testing::Test {
 protected:
  static constexpr long x = 0, y = 1;
  // Keys 2 to n+1 each hold x and y, and all start at x. For k < n, key k+1 = y excludes key k+2 =
  // x.
  void Build(long n) {
    for (long k = 1; k <= n; ++k) {
      keys.insert(k + 1, x);
      keys.insert(k + 1, y);
      current.Insert(k + 1, x);
      if (k < n) forest.insert(k + 1, y, k + 2, x);
    }
  }
  KVCache current;
  ConstraintForest forest;
  KeyForest keys;
};

TEST_F(SolveChainTest, SolvesWithin128Expansions) {
  // There are keys 2..130. Each expansion sets one more key to y, so 128 expansions reach key 130
  // and the delta ends with 129 pairs.
  Build(129);
  KVCache delta{{2, y}};
  ConstraintsEngine engine(&current, &forest, &keys, nullptr);
  EXPECT_EQ(engine.Solve(&delta, false).conflicts.size(), 0);
  EXPECT_EQ(delta.size(), 129);
  EXPECT_EQ(delta.GetItem(130), y);
}

TEST_F(SolveChainTest, GivesUpAtThe129thExpansion) {
  // Key 131 would need a 129th expansion, so Solve stops there. It reports (131, x) and keeps the
  // 129 pairs already chosen.
  Build(130);
  KVCache delta{{2, y}};
  ConstraintsEngine engine(&current, &forest, &keys, nullptr);
  ConstraintsEngine::Result result = engine.Solve(&delta, false);
  EXPECT_EQ(ToPairs(result.conflicts), (Pairs{{131, x}}));
  EXPECT_EQ(delta.size(), 129);
  // The search state does not leak into the next solve.
  KVCache again{{2, y}};
  EXPECT_EQ(ToPairs(engine.Solve(&again, false).conflicts), (Pairs{{131, x}}));
}

TEST_F(EngineTest, SolveGivesUpWhenTheQueueRunsDry) {
  // The list excludes both C choices, so the conflict on c1 has no alternative to queue.
  forest.insert(A, a1, C, c1);
  forest.insert(A, a1, C, c2);
  current = {{C, c1}};
  KVCache delta{{A, a1}};
  ConstraintsEngine engine = Engine();
  ConstraintsEngine::Result result = engine.Solve(&delta, false);
  EXPECT_EQ(ToPairs(result.conflicts), (Pairs{{C, c1}}));
  EXPECT_EQ(result.alternatives.size(), 0);
}

TEST_F(EngineTest, ListingQueries) {
  forest.insert(B, b1, A, a1);
  forest.insert(B, b2, A, a2);
  forest.insert(B, b3, A, a2);
  forest.insert(B, b3, C, c1);
  current = {{A, a2}, {C, c1}};
  ConstraintsEngine engine = Engine();

  // b2 and b3 exclude the set a2 (b3 also excludes c1), while b1 excludes only the unset a1.
  EXPECT_EQ(ToPairs(engine.ListCurrentConstraints(B)), (Pairs{{B, b2}, {B, b3}}));
  EXPECT_EQ(engine.ListCurrentConstraints(-1).size(), 0);

  // Choices of B that leave A only a1: those that rule out exactly a2.
  EXPECT_EQ(ToPairs(engine.ListBlockingConstraints(A, a1, B)), (Pairs{{B, b2}, {B, b3}}));
  EXPECT_EQ(ToPairs(engine.ListBlockingConstraints(A, a2, B)), (Pairs{{B, b1}}));
  EXPECT_EQ(engine.ListBlockingConstraints(-1, a1, B).size(), 0);
  EXPECT_EQ(engine.ListBlockingConstraints(A, -1, B).size(), 0);
  EXPECT_EQ(engine.ListBlockingConstraints(A, a1, -1).size(), 0);

  // The result keeps one pair per key: the last choice that qualifies.
  KVCache items{{A, a2}, {C, c1}};
  // With false, a choice qualifies by excluding any item. b2 and b3 both exclude a2, and the last,
  // b3, is kept.
  EXPECT_EQ(ToPairs(engine.ListScreenedConstraints(items, false, B)), (Pairs{{B, b3}}));
  KVCache reversed{{C, c1}, {A, a2}};
  EXPECT_EQ(ToPairs(engine.ListScreenedConstraints(reversed, true, B)), (Pairs{{B, b3}}));
  KVCache either{{A, a1}, {A, a2}};
  EXPECT_EQ(ToPairs(engine.ListScreenedConstraints(either, false, B)), (Pairs{{B, b3}}));
  // With true, a choice must exclude every item, and none excludes both a1 and a2.
  EXPECT_EQ(engine.ListScreenedConstraints(either, true, B).size(), 0);
  KVCache first{{A, a1}};
  EXPECT_EQ(ToPairs(engine.ListScreenedConstraints(first, true, B)), (Pairs{{B, b1}}));
}

}  // namespace
