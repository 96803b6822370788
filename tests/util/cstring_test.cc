/*
 * Tests CString, a byte string that keeps null apart from empty. A default or nullptr-built value
 * is null: Get gives nullptr, c_str gives "", and it compares unequal to "". Further cases cover
 * embedded zero bytes, chained Append, Replace of only the first match, case-insensitive Contains,
 * and map ordering.
 */
#include "util/cstring.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(CString, NullIsDistinctFromEmpty) {
  CString null_text;
  CString from_null(static_cast<const char*>(nullptr));
  CString empty("");
  EXPECT_TRUE(null_text.IsNull());
  EXPECT_TRUE(from_null.IsNull());
  EXPECT_EQ(null_text.Get(), nullptr);
  EXPECT_STREQ(null_text.c_str(), "");
  EXPECT_FALSE(empty.IsNull());
  EXPECT_STREQ(empty.Get(), "");
  EXPECT_NE(null_text, empty);
  EXPECT_EQ(null_text, CString());
  EXPECT_TRUE(null_text == static_cast<const char*>(nullptr));
  EXPECT_FALSE(empty == static_cast<const char*>(nullptr));
  EXPECT_TRUE(null_text.IsNullOrEmpty() && empty.IsNullOrEmpty());
}

TEST(CString, KeepsEmbeddedBytesAndLength) {
  // The explicit length keeps the zero byte at index 1, so size is 3 rather than 1.
  CString bytes("a\0b", 3);
  EXPECT_EQ(bytes.size(), 3u);
  EXPECT_EQ(bytes.view(), std::string_view("a\0b", 3));
}

TEST(CString, AppendMakesNullNonNull) {
  CString text;
  text.Append("*Page").Append(std::string_view("Size")).Append(':');
  text += " ";
  // Appending nullptr leaves the text as it was, so 5+4+1+1 gives 11 bytes.
  text.Append(static_cast<const char*>(nullptr));
  EXPECT_EQ(text, "*PageSize: ");
  EXPECT_EQ(text.size(), 11u);
}

TEST(CString, ReplacesFirstOccurrenceOnly) {
  CString text("a-b-c");
  EXPECT_TRUE(text.Replace("-", "+="));
  EXPECT_EQ(text, "a+=b-c");
  EXPECT_FALSE(text.Replace("x", "y"));
  // An empty search string is never replaced.
  EXPECT_FALSE(text.Replace("", "y"));
  // A nullptr replacement deletes the match, so "b" drops out of "a+=b-c".
  EXPECT_TRUE(text.Replace("b", nullptr));
  EXPECT_EQ(text, "a+=-c");
  CString null_text;
  EXPECT_FALSE(null_text.Replace("a", "b"));
}

TEST(CString, ContainsIgnoresCase) {
  CString id("com.example.Preview");
  EXPECT_TRUE(id.Contains("preview"));
  EXPECT_TRUE(id.Contains("EXAMPLE.p"));
  EXPECT_FALSE(id.Contains("InDesign"));
  // An empty needle is found in any non-null string, but a null string contains nothing.
  EXPECT_TRUE(id.Contains(""));
  EXPECT_FALSE(CString().Contains("a"));
}

TEST(CString, OrdersNullFirstThenBytes) {
  // The null key sorts before every byte string, so walking the map gives the values 0, 1, 2.
  std::map<CString, int> m{{CString("b"), 2}, {CString(), 0}, {CString("a"), 1}};
  std::vector<int> order;
  for (auto& [k, v] : m) order.push_back(v);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(CString("abc") == std::string("abc"));
}

}  // namespace
