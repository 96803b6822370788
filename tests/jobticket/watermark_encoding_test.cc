// Which characters a watermark's text can be printed with, by the queue's
// language and the watermark's font: the same choice of encoding the print
// path converts the text with, so a text passed here prints whole.
#include "jobticket/watermark_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobticket/kav_watermark.h"
#include "util/iconv_text.h"

namespace orlix {
namespace {

TEST(WatermarkEncoding, CharactersTheFontCannotPrintByLanguageAndFont) {
  struct Case {
    const char* language;
    const char* font;
    const char* text;
    std::vector<std::string> missing;
  } const cases[] = {
      {"English", "Helvetica", "Draft \xC3\xA9\xC3\xA0 \xE2\x82\xAC \xC5\x93", {}},  // é à € œ are Latin 9
      {"English", "Helvetica", "Entwurf \xE7\xB4\x99 \xE7\xB4\x99 \xF0\x9F\x98\x80", {"\xE7\xB4\x99", "\xF0\x9F\x98\x80"}},
      {"English", "Helvetica", "Cafe\xCC\x81", {"\xCC\x81"}},  // a lone combining accent
      {"English", "Helvetica", "\xC2\xA4", {"\xC2\xA4"}},  // the currency sign: Latin 1 only
      {"German", "Helvetica", "bad \xFF byte", {"\xFF"}},
      {"Japanese", "HeiseiMin-W3-H", "\xE6\x9C\xAC\xE7\xB4\x99", {}},  // a vertical-capable font: CP932
      {"Japanese", "Helvetica", "\xE6\x9C\xAC", {"\xE6\x9C\xAC"}},
      {"Chinese", "STSong-Light", "\xE8\x8D\x89\xE7\xA8\xBF", {}},  // GBK has 草稿
      {"Chinese", "STSong-Light", "\xF0\x9F\x98\x80", {"\xF0\x9F\x98\x80"}},
      {"Russian", "Helvetica", "\xD0\xA7\xD0\xB5\xD1\x80\xD0\xBD \xF0\x9F\x98\x80", {}},  // printed as UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnprintableWatermarkCharacters(c.text, c.language, c.font), c.missing) << c.language << " " << c.text;
    if (!c.missing.empty()) continue;
    // The print path's own conversion keeps every character: converted back
    // (an independent iconv run) it reads as given.
    KAVWatermark watermark((std::string("0,0,0,0,0,0,0,0,0,0,0,0,72,") + c.font + "," + c.text).c_str());
    watermark.GetWMTextInHex(c.language, c.font);
    std::string back = watermark.text();
    const std::string encoding = WatermarkTextEncoding(c.language, c.font);
    if (encoding == "ISO-8859-15")
      for (char& ch : back)
        if (static_cast<unsigned char>(ch) == 0x80) ch = static_cast<char>(0xA4);  // the euro sign moved back
    EXPECT_EQ(ConvertEncoding(back, encoding.c_str(), "UTF-8").bytes, c.text) << c.language;
  }
}

TEST(WatermarkEncoding, CharactersAreNamedWithTheirCodePoints) {
  EXPECT_EQ(NameCharacters({"\xE7\xB4\x99", "\xF0\x9F\x98\x80", "\xFF"}),
            "\xE2\x80\x9C\xE7\xB4\x99\xE2\x80\x9D (U+7D19), \xE2\x80\x9C\xF0\x9F\x98\x80\xE2\x80\x9D (U+1F600), byte 0xFF");
}

}  // namespace
}  // namespace orlix
