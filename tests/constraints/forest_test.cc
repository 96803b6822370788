// ItemConstraintList, KeyConstraintTree and ConstraintForest.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "constraints/constraint_forest.h"

namespace {

// The items of GetConstraintList, or nothing when the key has no tree.
std::optional<std::vector<KVPair>> Items(const ConstraintForest& forest, long key, long value) {
  std::unique_ptr<ItemConstraintList> list = forest.GetConstraintList(key, value);
  if (!list) return std::nullopt;
  EXPECT_EQ(list->owner(), value);
  return std::vector<KVPair>(list->items().begin(), list->items().end());
}

using Pairs = std::vector<KVPair>;

TEST(ItemConstraintList, IndexingAndConcatenation) {
  ItemConstraintList list(7);
  list.insert(1, 10);
  list.insert({2, 20});
  EXPECT_EQ(list[1], (KVPair{2, 20}));
  EXPECT_EQ(list[-1], std::nullopt);
  EXPECT_EQ(list[2], std::nullopt);
  ItemConstraintList other(9);
  other.insert(1, 10);
  ItemConstraintList sum = list + other;
  EXPECT_EQ(sum.owner(), 7);
  EXPECT_EQ(Pairs(sum.items().begin(), sum.items().end()), (Pairs{{1, 10}, {2, 20}, {1, 10}}));
  list += list;
  EXPECT_EQ(Pairs(list.items().begin(), list.items().end()),
            (Pairs{{1, 10}, {2, 20}, {1, 10}, {2, 20}}));
}

// Short lists keep their pairs in the list itself, longer ones on the heap:
// order, copies and moves must not notice where they are.
TEST(ItemConstraintList, KeepsOrderWhileGrowingCopiedAndMoved) {
  Pairs expected;
  ItemConstraintList list(3);
  for (long i = 0; i < 6; ++i) {
    list.insert(i, 10 * i);
    expected.push_back({i, 10 * i});
    ItemConstraintList copy(list);
    EXPECT_EQ(Pairs(copy.items().begin(), copy.items().end()), expected);
    ItemConstraintList moved(std::move(copy));
    EXPECT_EQ(Pairs(moved.items().begin(), moved.items().end()), expected);
    EXPECT_EQ(moved.size(), i + 1);
    EXPECT_TRUE(moved.Contains({i, 10 * i}));
    EXPECT_FALSE(moved.Contains({i, 10 * i + 1}));
    ItemConstraintList assigned(9);
    assigned.insert(7, 70);
    assigned = moved;
    EXPECT_EQ(assigned.owner(), 3);
    EXPECT_EQ(Pairs(assigned.items().begin(), assigned.items().end()), expected);
  }
  EXPECT_EQ(list[5], (KVPair{5, 50}));
}

TEST(ConstraintForest, ListsAreNullOnlyForUnknownKeys) {
  ConstraintForest forest;
  forest.insert(1, 11, 2, 21);
  forest.insert(1, 10, KVPair{3, 30});
  forest.insert(1, 11, 2, 22);
  EXPECT_EQ(Items(forest, 1, 11), (Pairs{{2, 21}, {2, 22}}));
  EXPECT_EQ(Items(forest, 1, 12), Pairs{});             // known key, no constraints
  EXPECT_EQ(Items(forest, 4, 11), std::nullopt);       // no tree
  EXPECT_EQ(Items(forest, 1, -1), (Pairs{{3, 30}, {2, 21}, {2, 22}}));  // any value, ascending
  forest.clear();
  EXPECT_EQ(Items(forest, 1, 11), std::nullopt);
}

// Two options exclude each other both ways, as the PPD states it with a
// mirrored pair of lines; a third constraint is unrelated.
class SwitchingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forest.insert(1, 10, 2, 20);
    forest.insert(2, 20, 1, 10);
    forest.insert(1, 10, 3, 30);
    forest.insert(3, 30, 1, 10);
    forest.insert(3, 30, 4, 40);
  }
  ConstraintForest forest;
};

TEST_F(SwitchingTest, DisablingAWholeListSwitchesItsMirrorsAndEnablingRestoresThem) {
  EXPECT_TRUE(forest.DisableConstraints(1, 10, -1, -1));
  EXPECT_EQ(Items(forest, 1, 10), Pairs{});
  EXPECT_EQ(Items(forest, 2, 20), Pairs{});
  EXPECT_EQ(Items(forest, 3, 30), (Pairs{{4, 40}}));

  forest.insert(1, 10, 5, 50);  // a switched-off list takes nothing
  EXPECT_EQ(Items(forest, 1, 10), Pairs{});

  EXPECT_TRUE(forest.EnableConstraints(1, 10, -1, -1));
  EXPECT_EQ(Items(forest, 1, 10), (Pairs{{2, 20}, {3, 30}}));
  EXPECT_EQ(Items(forest, 2, 20), (Pairs{{1, 10}}));
  EXPECT_EQ(Items(forest, 3, 30), (Pairs{{1, 10}, {4, 40}}));
}

TEST_F(SwitchingTest, SwitchingOnePairLeavesTheMirrorAlone) {
  EXPECT_TRUE(forest.DisableConstraints(3, 30, 4, -1));
  EXPECT_EQ(Items(forest, 3, 30), (Pairs{{1, 10}}));
  EXPECT_EQ(Items(forest, 1, 10), (Pairs{{2, 20}, {3, 30}}));

  EXPECT_TRUE(forest.EnableConstraints(3, 30, 4, 41));  // nothing set aside matches
  EXPECT_EQ(Items(forest, 3, 30), (Pairs{{1, 10}}));
  EXPECT_TRUE(forest.EnableConstraints(3, 30, 4, 40));
  EXPECT_EQ(Items(forest, 3, 30), (Pairs{{1, 10}, {4, 40}}));
}

TEST_F(SwitchingTest, EveryKeyAndUnknownKeys) {
  EXPECT_FALSE(forest.DisableConstraints(9, 10, -1, -1));
  EXPECT_FALSE(forest.EnableConstraints(9, 10, -1, -1));
  EXPECT_TRUE(forest.DisableConstraints(-1, -1, 1, -1));  // every list loses key 1
  EXPECT_EQ(Items(forest, 2, 20), Pairs{});
  EXPECT_EQ(Items(forest, 3, 30), (Pairs{{4, 40}}));
  EXPECT_EQ(Items(forest, 1, 10), (Pairs{{2, 20}, {3, 30}}));
  EXPECT_TRUE(forest.EnableConstraints(-1, -1, -1, -1));
  EXPECT_EQ(Items(forest, 2, 20), (Pairs{{1, 10}}));
  EXPECT_EQ(Items(forest, 3, 30), (Pairs{{1, 10}, {4, 40}}));
}

}  // namespace
