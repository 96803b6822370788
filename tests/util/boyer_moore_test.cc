/*
 * Checks that a BoyerMoore searcher returns the 0-based byte offset of the first match of its
 * pattern in a text, or -1, with and without case folding. It also checks that a CError keeps the
 * code and fatal flag it was built with, starts with an empty description, and lets the fatal flag
 * be changed later.
 */
#include "util/boyer_moore.h"
#include "util/cerror.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SearchCase {
  std::string pattern;
  std::string text;
  bool ignore_case;
  long expected;
};

TEST(BoyerMoore, Search) {
  // The case that finds "abc" at 2 has a second match further on, so it shows the first match
  // wins. An empty pattern or text never matches. A 257-byte pattern gives -1 even though the text
  // repeats it, while a 256-byte pattern still matches at 1.
  const SearchCase cases[] = {
      {"*PCFileName", "*PPD-Adobe: \"4.3\"\n*PCFileName: \"X.PPD\"", false, 18},
      {"*PCFileName", "*pcfilename: \"X.PPD\"", false, -1},
      {"*PCFileName", "*pcfilename: \"X.PPD\"", true, 0},
      {"abc", "ab", false, -1},
      {"abc", "xxabcabc", false, 2},
      {"a", "", false, -1},
      {"\xff\xfe", "a\xff\xff\xfe", false, 2},
      {"", "anything", false, -1},
      {std::string(257, 'a'), std::string(300, 'a'), false, -1},
      {std::string(256, 'a'), "b" + std::string(300, 'a'), false, 1},
  };
  for (const SearchCase& c : cases) {
    BoyerMoore bm(c.pattern, c.ignore_case);
    // The failure message trims pattern and text so that the long cases stay readable.
    EXPECT_EQ(bm.Search(c.text), c.expected) << c.pattern.substr(0, 20) << " in " << c.text.substr(0, 30);
  }
  // A null text with a non-zero length reports no match.
  EXPECT_EQ(BoyerMoore("a").Search(nullptr, 5), -1);
}

TEST(CError, HoldsCodeFlagAndDescription) {
  CError e(28, true);
  EXPECT_EQ(e.Code(), 28);
  EXPECT_TRUE(e.IsFatal());
  EXPECT_EQ(e.Description(), "");
  e.SetFatal(false);
  EXPECT_FALSE(e.IsFatal());
}

}  // namespace
