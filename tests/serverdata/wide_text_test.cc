// UTF-32 <-> UTF-8 conversions used for section and override texts.
#include <gtest/gtest.h>

#include "serverdata/wide_text.h"

namespace {

TEST(WideText, RoundTripsEveryPlane) {
  // Characters that take one, two, three and four UTF-8 bytes, so both directions meet every
  // encoded length.
  const std::wstring wide = L"A\u00e9\u20ac\U0001F5A8z";
  const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x96\xA8z";
  EXPECT_EQ(orlix::WideToUtf8(wide), utf8);
  EXPECT_EQ(orlix::Utf8ToWide(utf8), wide);
  EXPECT_EQ(orlix::Utf8ToWide(""), L"");
}

TEST(WideText, RejectsMalformedUtf8AndReplacesBadCharacters) {
  // Each string is malformed UTF-8 in a different way; even with a valid prefix such as "ok", the
  // whole conversion gives no value.
  for (const char* bad : {"\xC3", "\xC3(", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                          "\xFF", "ok\xE2\x82"}) {
    EXPECT_FALSE(orlix::Utf8ToWide(bad).has_value()) << bad;
  }
  // A lone surrogate and a value above U+10FFFF are not characters, so each becomes the UTF-8 form
  // of the replacement character instead of failing.
  EXPECT_EQ(orlix::WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(orlix::WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}

}  // namespace
