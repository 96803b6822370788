// KeywordIndex against std::unordered_map: the same answers through growth,
// long probe runs and null values.
#include "ppdx/ppd_objects/keyword_index.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <unordered_map>

namespace {

TEST(KeywordIndexTest, AnswersAsAMapDoesThroughGrowth) {
  KeywordIndex<int> index;
  std::unordered_map<std::string_view, int*> expected;
  std::deque<std::string> keys;  // the index views its keys
  std::deque<int> values;
  EXPECT_FALSE(index.Contains("*None"));  // no slots yet
  EXPECT_EQ(index.Find("*None"), nullptr);
  for (int i = 0; i < 3000; ++i) {
    keys.push_back("*Key" + std::to_string(i % 2000));  // the last thousand repeat
    values.push_back(i);
    std::string_view key = keys.back();
    // Every seventh key is listed with no value: listed, but null.
    int* value = i % 7 == 0 ? nullptr : &values.back();
    auto [stored, added] = index.TryEmplace(key, value);
    auto [it, map_added] = expected.try_emplace(key, value);
    ASSERT_EQ(added, map_added) << key;
    ASSERT_EQ(*stored, it->second) << key;
  }
  EXPECT_EQ(index.Size(), expected.size());
  for (int i = 0; i < 2100; ++i) {
    std::string key = "*Key" + std::to_string(i);
    auto it = expected.find(key);
    EXPECT_EQ(index.Contains(key), it != expected.end()) << key;
    EXPECT_EQ(index.Find(key), it == expected.end() ? nullptr : it->second) << key;
  }
  EXPECT_FALSE(index.Contains(""));
  index.Clear();
  EXPECT_EQ(index.Size(), 0u);
  EXPECT_FALSE(index.Contains("*Key1"));
}

TEST(KeywordIndexTest, StoredValueCanBeChangedThroughTheEntry) {
  KeywordIndex<int> index;
  int a = 1, b = 2;
  index.Reserve(1000);
  EXPECT_TRUE(index.TryEmplace("*A", &a).second);
  auto [stored, added] = index.TryEmplace("*A", &b);
  EXPECT_FALSE(added);
  EXPECT_EQ(*stored, &a);
  *stored = nullptr;  // a shared keyword
  EXPECT_TRUE(index.Contains("*A"));
  EXPECT_EQ(index.Find("*A"), nullptr);
  ASSERT_NE(index.Lookup("*A"), nullptr);
  EXPECT_EQ(*index.Lookup("*A"), nullptr);
  EXPECT_EQ(index.Lookup("*B"), nullptr);
}

}  // namespace
