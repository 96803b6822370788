// CStringSoup, KVCache and KeyForest.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "constraints/cstring_soup.h"
#include "constraints/key_forest.h"
#include "constraints/kv_cache.h"

namespace {

// Copies the cache in iteration order for whole-list comparisons.
std::vector<KVPair> Pairs(const KVCache& cache) { return {cache.begin(), cache.end()}; }

// Insert gives a new string the next index and returns the existing index when the string was seen
// before. Find by text answers -1 on a miss, and Find by index answers null when out of range.
TEST(CStringSoup, InternsOnceAndFindsBothWays) {
  CStringSoup soup;
  EXPECT_EQ(soup.Insert("*PageSize"), 0);
  EXPECT_EQ(soup.Insert("A4"), 1);
  EXPECT_EQ(soup.Insert(""), 2);  // the empty string is a string like any other
  EXPECT_EQ(soup.Insert("*PageSize"), 0);
  EXPECT_EQ(soup.Insert(""), 2);
  EXPECT_EQ(soup.size(), 3);
  EXPECT_EQ(soup.Find("a4"), -1);  // case-sensitive
  EXPECT_EQ(soup.Find("A4"), 1);
  EXPECT_STREQ(soup.Find(0), "*PageSize");
  // The L suffix selects the index lookup.
  EXPECT_STREQ(soup.Find(2L), "");
  EXPECT_EQ(soup.Find(3L), nullptr);
  EXPECT_EQ(soup.Find(-1L), nullptr);
  // A null string is never found and never stored, so the size stays 3.
  EXPECT_EQ(soup.Find(static_cast<const char*>(nullptr)), -1);
  EXPECT_EQ(soup.Insert(nullptr), -1);
  EXPECT_EQ(soup.size(), 3);

  // Clear drops every string, so numbering restarts at 0.
  soup.Clear();
  EXPECT_EQ(soup.size(), 0);
  EXPECT_EQ(soup.Find("A4"), -1);
  EXPECT_EQ(soup.Insert("A4"), 0);
}

TEST(CStringSoup, KeepsStringsAcrossGrowth) {
  CStringSoup soup;
  std::string longText(300, 'x');
  // Three thousand strings of about 304 bytes force repeated growth. The earlier ones must still
  // answer by text and by index.
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(soup.Insert((longText + std::to_string(i)).c_str()), i);
  }
  EXPECT_EQ(soup.Find((longText + "1234").c_str()), 1234);
  EXPECT_EQ(std::string(soup.Find(2999L)), longText + "2999");
  // Longer than the blocks the strings are kept in.
  std::string huge(20000, 'y');
  EXPECT_EQ(soup.Insert(huge.c_str()), 3000);
  // A string stored after the oversized one still takes the next index.
  EXPECT_EQ(soup.Insert("after"), 3001);
  EXPECT_EQ(soup.Find(huge.c_str()), 3000);
  EXPECT_EQ(std::string(soup.Find(3000L)), huge);
  EXPECT_STREQ(soup.Find(3001L), "after");
  EXPECT_EQ(soup.Find((longText + "7").c_str()), 7);
}

// Room made while strings are in the table moves them to the larger index.
TEST(CStringSoup, ReserveKeepsWhatIsInterned) {
  CStringSoup soup;
  for (int i = 0; i < 50; ++i) ASSERT_EQ(soup.Insert(("Choice" + std::to_string(i)).c_str()), i);
  soup.Reserve(5000);
  soup.Reserve(10);  // never shrinks
  for (int i = 0; i < 50; ++i) EXPECT_EQ(soup.Find(("Choice" + std::to_string(i)).c_str()), i);
  for (int i = 50; i < 5000; ++i) ASSERT_EQ(soup.Insert(("Choice" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(soup.Insert("Choice4999"), 4999);
  EXPECT_STREQ(soup.Find(1234L), "Choice1234");
}

// A derived table may change lookup; Insert goes through it, and the base
// lookup still answers with the first match.
class NeverFindingSoup : public CStringSoup {
 public:
  // This lookup always misses, so Insert sees no existing entry and stores a duplicate. The base
  // Find still answers with the first match.
  long Find(const char*) const override { return -1; }
  using CStringSoup::Find;
};

TEST(CStringSoup, InsertUsesTheVirtualLookup) {
  NeverFindingSoup soup;
  EXPECT_EQ(soup.Insert("Tray1"), 0);
  EXPECT_EQ(soup.Insert("Tray1"), 1);
  EXPECT_EQ(soup.CStringSoup::Find("Tray1"), 0);
}

// Insert replaces the value of the first pair with that key, or appends, and ignores negative
// keys. add appends anything, including negative and repeated keys.
TEST(KVCache, InsertReplacesFirstOrAppendsAndIgnoresNegativeKeys) {
  KVCache cache;
  cache.Insert(3, 30);
  cache.Insert(1, 10);
  cache.Insert(3, 31);
  cache.Insert(-1, 5);
  EXPECT_EQ(Pairs(cache), (std::vector<KVPair>{{3, 31}, {1, 10}}));
  cache.add({-1, 5});
  cache.add({1, 11});
  EXPECT_EQ(Pairs(cache), (std::vector<KVPair>{{3, 31}, {1, 10}, {-1, 5}, {1, 11}}));
  // GetItem answers from the first pair of the key, and Lookup gives the position of the exact
  // pair. GetKV past the end gives {-1, -1}.
  EXPECT_EQ(cache.GetItem(1), 10);
  EXPECT_EQ(cache.GetItem(7), -1);
  EXPECT_EQ(cache.Lookup({1, 11}), 3);
  EXPECT_EQ(cache.Lookup({1, 12}), -1);
  EXPECT_EQ(cache.GetKV(2), (KVPair{-1, 5}));
  EXPECT_EQ(cache.GetKV(4), (KVPair{-1, -1}));
}

TEST(KVCache, PopFromEitherEnd) {
  KVCache cache{{1, 10}, {2, 20}, {3, 30}};
  EXPECT_EQ(cache.pop_front(), (KVPair{1, 10}));
  EXPECT_EQ(cache.pop_back(), (KVPair{3, 30}));
  EXPECT_EQ(cache.pop_back(), (KVPair{2, 20}));
  // Popping an empty cache gives {0, 0} instead of failing.
  EXPECT_EQ(cache.pop_front(), (KVPair{0, 0}));
  EXPECT_EQ(cache.pop_back(), (KVPair{0, 0}));
  EXPECT_EQ(cache.size(), 0);
}

TEST(KVCache, MergeReplacesWhilePlusAppends) {
  KVCache base{{1, 10}, {2, 20}};
  KVCache other{{2, 21}, {-1, 9}, {3, 30}};

  KVCache merged = base;
  // merge inserts each pair, so key 2 is replaced and the -1 key is dropped.
  merged.merge(other);
  EXPECT_EQ(Pairs(merged), (std::vector<KVPair>{{1, 10}, {2, 21}, {3, 30}}));

  // + appends every pair, but it also drops the -1 key.
  KVCache sum = base + other;
  EXPECT_EQ(Pairs(sum), (std::vector<KVPair>{{1, 10}, {2, 20}, {2, 21}, {3, 30}}));
  base += other;
  EXPECT_EQ(Pairs(base), Pairs(sum));
}

TEST(KVCache, EqualityIsMultisetEquality) {
  struct Case {
    KVCache a, b;
    bool equal;
  };
  // Order is ignored but repeat counts must match, even for two values of one key.
  const Case cases[] = {
      {{}, {}, true},
      {{{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}, true},
      {{{1, 2}, {3, 4}, {5, 6}}, {{5, 6}, {1, 2}, {3, 4}}, true},
      {{{1, 2}, {3, 4}}, {{1, 2}, {3, 4}, {3, 4}}, false},
      {{{1, 2}, {1, 2}, {3, 4}}, {{1, 2}, {3, 4}, {3, 4}}, false},
      {{{1, 2}, {1, 3}}, {{1, 3}, {1, 2}}, true},
      {{{1, 2}}, {{2, 1}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << ::testing::PrintToString(Pairs(c.a)) << " vs "
                                   << ::testing::PrintToString(Pairs(c.b));
    EXPECT_EQ(c.b == c.a, c.equal);
  }
  // Pairs compare by key first, then by value, strictly.
  EXPECT_TRUE(KeyOptionGreater({2, 0}, {1, 9}));
  EXPECT_TRUE(KeyOptionGreater({1, 5}, {1, 4}));
  EXPECT_FALSE(KeyOptionGreater({1, 4}, {1, 4}));
}

// Long lists are searched through an index; every answer must match a plain
// scan through any mix of changes.
TEST(KVCache, IndexedListAnswersLikeAPlainScan) {
  std::mt19937 random(7);
  KVCache cache;
  std::vector<KVPair> model;
  auto firstOf = [&](long key) {
    return std::find_if(model.begin(), model.end(), [&](const KVPair& p) { return p.first == key; });
  };
  for (int step = 0; step < 20000; ++step) {
    // Keys from -2 reach the negative-key paths of Insert, GetItem, HasKey and Lookup.
    long key = static_cast<long>(random() % 90) - 2;
    long value = static_cast<long>(random() % 4);
    // Three in ten steps add, pop, or copy; the other seven use Insert.
    switch (random() % 10) {
      case 0:
        cache.add({key, value});
        model.emplace_back(key, value);
        break;
      case 1:
        if (random() % 8 == 0) {
          cache.pop_front();
          if (!model.empty()) model.erase(model.begin());
        } else {
          cache.pop_back();
          if (!model.empty()) model.pop_back();
        }
        break;
      case 2:
        if (random() % 50 == 0) {
          // Copying and assigning back must keep the search index in step with the list.
          KVCache copy = cache;
          cache = copy;
        }
        break;
      default:
        // The model mirrors Insert: it skips negative keys, replaces the first match, or appends.
        if (key >= 0) {
          auto it = firstOf(key);
          if (it != model.end()) it->second = value; else model.emplace_back(key, value);
        }
        cache.Insert(key, value);
    }
    long probe = static_cast<long>(random() % 90) - 2;
    long probeValue = static_cast<long>(random() % 4);
    auto first = firstOf(probe);
    ASSERT_EQ(cache.GetItem(probe), first == model.end() ? -1 : first->second);
    ASSERT_EQ(cache.HasKey(probe), first != model.end());
    auto exact = std::find(model.begin(), model.end(), KVPair{probe, probeValue});
    ASSERT_EQ(cache.Lookup({probe, probeValue}),
              exact == model.end() ? -1 : static_cast<long>(exact - model.begin()));
    // Every 97th step compares the whole list, and checks HasUniqueKeys against sorted model keys.
    if (step % 97 == 0) {
      ASSERT_EQ(Pairs(cache), model);
      std::vector<long> keys;
      for (const KVPair& p : model) keys.push_back(p.first);
      std::sort(keys.begin(), keys.end());
      ASSERT_EQ(cache.HasUniqueKeys(), std::adjacent_find(keys.begin(), keys.end()) == keys.end());
    }
  }
}

// Gives nullopt when the key has no choices.
std::optional<std::vector<long>> ChoicesOf(const KeyForest& forest, long key) {
  std::optional<KeyForest::Choices> choices = forest.GetItems(key);
  if (!choices) return std::nullopt;
  return std::vector<long>(choices->begin(), choices->end());
}

TEST(KeyForest, KeepsChoicesInOrderAndListsKeysAscending) {
  KeyForest forest;
  forest.insert(5, 50);
  forest.insert(2, 21);
  forest.insert(5, 51);
  forest.insert(2, 21);  // duplicates are kept
  forest.insert(7, 70);
  forest.insert(5, 52);  // a key met again after others
  EXPECT_EQ(ChoicesOf(forest, 5), (std::vector<long>{50, 51, 52}));
  EXPECT_EQ(ChoicesOf(forest, 2), (std::vector<long>{21, 21}));
  EXPECT_EQ(ChoicesOf(forest, 7), (std::vector<long>{70}));
  EXPECT_EQ(ChoicesOf(forest, 3), std::nullopt);
  // GetKeys sorts by key and keeps each key's choices in insertion order.
  EXPECT_EQ(Pairs(forest.GetKeys()),
            (std::vector<KVPair>{{2, 21}, {2, 21}, {5, 50}, {5, 51}, {5, 52}, {7, 70}}));
  forest.clear();
  EXPECT_EQ(ChoicesOf(forest, 5), std::nullopt);
  EXPECT_EQ(forest.GetKeys().size(), 0);
  // The cleared forest accepts new keys after reserve.
  forest.reserve(2, 8);
  forest.insert(1, 10);
  EXPECT_EQ(ChoicesOf(forest, 1), (std::vector<long>{10}));
}

}  // namespace
