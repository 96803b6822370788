/*
 * Exercises the text helpers: numbers to and from text, length-byte strings, in-place search and
 * deletion, range validation and replace-all, each with its null, empty and out-of-range inputs.
 */
#include "util/string_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

TEST(StringHelpers, NumbersToAndFromText) {
  EXPECT_EQ(num2String(-42), "-42");
  EXPECT_EQ(float2String(1.5), "   1.5000");
  EXPECT_EQ(string2Number("  -17abc"), -17);
  EXPECT_EQ(string2Number("+8"), 8);
  EXPECT_EQ(string2Number("x1"), 0);
  EXPECT_EQ(string2Number(nullptr), 0);
  // A number too large for a long is clamped to LONG_MAX rather than wrapping.
  EXPECT_EQ(string2Number("99999999999999999999999"), LONG_MAX);
  EXPECT_EQ(wtoi(U" 123"), 123);
  EXPECT_EQ(wtoi(nullptr), 0);
}

TEST(StringHelpers, LengthByteStringsRoundTripAndCut) {
  unsigned char p[256];
  char c[256];
  ctoPStr("Letter", p);
  EXPECT_EQ(p[0], 6);
  ptoCStr(p, c);
  EXPECT_STREQ(c, "Letter");
  std::string long_text(300, 'x');
  ctoPStr(long_text.c_str(), p);
  // A 300-byte text is cut to 255 bytes, the most one length byte can count, and converts back as
  // 255 characters.
  EXPECT_EQ(p[0], 255);
  ptoCStr(p, c);
  EXPECT_EQ(std::strlen(c), 255u);
  ctoPStr(nullptr, p);
  EXPECT_EQ(p[0], 0);
}

TEST(StringHelpers, FindAndDeleteInPlace) {
  EXPECT_EQ(findChar("*PageSize/Letter", '/'), 9);
  EXPECT_EQ(findChar("abc", 'z'), -1);
  EXPECT_EQ(findChar(nullptr, 'a'), -1);
  // Deleting runs to the end at most: start 4 with count 10 in "abcdef" leaves "abcd", and a start
  // past the end changes nothing.
  struct { const char* in; long start, count; const char* out; } cases[] = {
      {"abcdef", 1, 2, "adef"}, {"abcdef", 4, 10, "abcd"}, {"abc", 5, 1, "abc"}, {"abc", 0, 0, "abc"},
  };
  for (auto& t : cases) {
    char buf[16];
    std::strcpy(buf, t.in);
    deleteCharRangeInStr(buf, t.start, t.count);
    EXPECT_STREQ(buf, t.out) << t.in;
  }
  auto buf = newInitalizedCString(4);
  EXPECT_EQ(std::memcmp(buf.get(), "\0\0\0\0\0", 5), 0);
}

TEST(StringHelpers, ValidateRangeValues) {
  struct { const char* text; bool ok; } cases[] = {
      {"12", true}, {"1-5,07", true}, {"1 - 5", true}, {"123", false}, {"1,,2", false},
      {"1-", false}, {"a1", false}, {"", false}, {"1 2", false},
  };
  // With a limit of 2, "123" fails as a three-digit number; spaces may surround a dash but may not
  // separate two numbers.
  for (auto& t : cases) EXPECT_EQ(validateRangeValues(t.text, 2), t.ok) << t.text;
  EXPECT_FALSE(validateRangeValues(nullptr, 2));
}

TEST(StringHelpers, ReplaceAll) {
  std::string text = "a.b.c";
  EXPECT_EQ(_replace(text, ".", ".."), 2);
  EXPECT_EQ(text, "a..b..c");
  // An empty pattern replaces nothing and reports zero replacements.
  EXPECT_EQ(_replace(text, "", "x"), 0);
}

}  // namespace
