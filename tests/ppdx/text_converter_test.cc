#include "ppdx/text_converter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <string>

namespace {

TEST(TextConverterTest, EncodingTable) {
  struct Case {
    const char* name;
    uint32_t encoding;
  } cases[] = {
      {"ISOLatin1", 513},  {"ISOLatin2", 514},   {"ISOLatin5", 521},       {"JIS83-RKSJ", 2561},
      {"MacStandard", 0},  {"WindowsANSI", 1280}, {"UTF-8", kPPDEncodingUTF8}, {"Latin1", 65535},
      {"isolatin1", 65535},
  };
  for (const Case& c : cases) EXPECT_EQ(TextConverter::LanguageStringToEncoding(c.name), c.encoding) << c.name;
  EXPECT_EQ(TextConverter::LanguageStringToEncoding(nullptr), 65535u);
}

TEST(TextConverterTest, HexSubstrings) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Letter <41> 4", "Letter A 4"},
      {"Letter <4G> 4", "Letter <4G> 4"},          // bad digit: rest unchanged
      {"<41><42 43>x<4", "ABCx<4"},                // unclosed: rest unchanged
      {"a<414>b", "a<414>b"},                      // odd number of digits
      {"<4\t1\r\n42>", "AB"},                      // white space between digits
      {"<>", ""},
      {"no hex", "no hex"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextConverter::DehexBufferFill(c.in), c.out) << c.in;
}

TEST(TextConverterTest, ExceptionListIsExact) {
  EXPECT_TRUE(HexLanguageExceptions::IsException("Japanese"));
  EXPECT_TRUE(HexLanguageExceptions::IsException("Slovenian"));
  EXPECT_FALSE(HexLanguageExceptions::IsException("japanese"));
  EXPECT_FALSE(HexLanguageExceptions::IsException("English"));
  EXPECT_FALSE(HexLanguageExceptions::IsException(nullptr));
}

TEST(TextConverterTest, DisplayStrings) {
  TextConverter latin1("ISOLatin1", "French");
  EXPECT_TRUE(latin1.ValidConverter());
  EXPECT_EQ(latin1.ConvertToCFString("Letter <41>4"), "Letter A4");
  EXPECT_EQ(latin1.ConvertToCFString("caf\xe9"), "caf\xc3\xa9");
  EXPECT_EQ(latin1.ConvertToCFString("caf<e9>"), "caf\xc3\xa9");
  EXPECT_EQ(latin1.ConvertToCFString(nullptr), "");

  TextConverter mac("MacStandard", "English");
  EXPECT_EQ(mac.ConvertToCFString("\x8e"), "\xc3\xa9");  // Mac Roman e-acute

  TextConverter sjis("JIS83-RKSJ", "Japanese");
  EXPECT_EQ(sjis.ConvertToCFString("<82a0>"), "\xe3\x81\x82");  // hiragana a

  // Unknown encodings read the text as UTF-8; invalid UTF-8 is shown byte by byte.
  TextConverter unknown("Klingon", "English");
  EXPECT_FALSE(unknown.ValidConverter());
  EXPECT_EQ(unknown.ConvertToCFString("\xc3\xa9t\xc3\xa9"), "\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(unknown.ConvertToCFString("\xe9"), "\xc3\xa9");
}

// Plain ASCII is copied as it stands, eight bytes a step: a hex run or a
// high byte anywhere in a text (in a full step or in the bytes after the
// last one) still goes through the conversion.
TEST(TextConverterTest, HexRunOrHighByteAtEveryPosition) {
  TextConverter latin1("ISOLatin1", "English");
  const std::string plain = "Tray 12 Heavy Stock";
  EXPECT_EQ(latin1.ConvertToCFString(plain.c_str()), plain);
  for (std::size_t at = 0; at <= plain.size(); ++at) {
    std::string high = plain.substr(0, at) + "\xe9" + plain.substr(at);
    std::string hex = plain.substr(0, at) + "<e9>" + plain.substr(at);
    std::string converted = plain.substr(0, at) + "\xc3\xa9" + plain.substr(at);
    EXPECT_EQ(latin1.ConvertToCFString(high.c_str()), converted) << at;
    EXPECT_EQ(latin1.ConvertToCFString(hex.c_str()), converted) << at;
  }
}

TEST(TextConverterTest, ConvertInPlace) {
  TextConverter sjis("JIS83-RKSJ", "Japanese");
  char buf[32] = "\x82\xa0";
  EXPECT_EQ(sjis.Convert(buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "\xe3\x81\x82");

  // English text with high bytes is Mac Roman whatever the declared encoding.
  TextConverter english("JIS83-RKSJ", "English");
  char buf2[32] = "\x8e";
  EXPECT_EQ(english.Convert(buf2, sizeof buf2), 0);
  EXPECT_STREQ(buf2, "\xc3\xa9");
  EXPECT_EQ(english.GetInputEncoding(), 0u);

  // The result is cut to size - 1 bytes.
  TextConverter latin1("ISOLatin1", "French");
  char small[4] = "abc";
  EXPECT_EQ(latin1.Convert(small, 3), 0);
  EXPECT_STREQ(small, "ab");

  EXPECT_EQ(latin1.Convert(nullptr, 10), -50);

  // An invalid converter changes nothing.
  TextConverter unknown("Klingon", "English");
  char buf3[8] = "x\xe9";
  unknown.Convert(buf3, sizeof buf3);
  EXPECT_STREQ(buf3, "x\xe9");
}

TEST(TextConverterTest, CFStringToCstring) {
  char buf[8];
  TextConverter::CFStringToCstring("caf\xc3\xa9", buf, sizeof buf);
  EXPECT_STREQ(buf, "caf\xc3\xa9");
  TextConverter::CFStringToCstring("\xff", buf, sizeof buf);
  EXPECT_STREQ(buf, "Transla");
}

}  // namespace

namespace {

// Conversions keep one descriptor per pair of encodings: a failed
// conversion must not leave state behind for the next one, and pairs must
// not be mixed up.
TEST(TextConverterTest, RepeatedConversionsBetweenSeveralPairs) {
  std::string out;
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(orlix::ConvertBytes("caf\xe9", kPPDEncodingISOLatin1, kPPDEncodingUTF8, &out));
    EXPECT_EQ(out, "caf\xc3\xa9");
    EXPECT_TRUE(orlix::ConvertBytes("caf\x8e", kPPDEncodingMacRoman, kPPDEncodingUTF8, &out));
    EXPECT_EQ(out, "caf\xc3\xa9");
    EXPECT_FALSE(orlix::ConvertBytes("bad \xff", kPPDEncodingUTF8, kPPDEncodingISOLatin1, &out));
    EXPECT_FALSE(orlix::ConvertBytes("half \xc3", kPPDEncodingUTF8, kPPDEncodingISOLatin1, &out));
    EXPECT_TRUE(orlix::ConvertBytes("caf\xc3\xa9", kPPDEncodingUTF8, kPPDEncodingISOLatin1, &out));
    EXPECT_EQ(out, "caf\xe9");
    EXPECT_TRUE(orlix::ConvertBytes("plain ASCII", kPPDEncodingShiftJIS, kPPDEncodingUTF8, &out));
    EXPECT_EQ(out, "plain ASCII");
  }
  EXPECT_FALSE(orlix::ConvertBytes("abc", 12345, kPPDEncodingUTF8, &out));  // unknown encoding
}

// Found by fuzzing (fuzz/corpus/text_convert/regress-*): a conversion from an
// encoding into itself copied the bytes unchecked, so "UTF-8 into UTF-8"
// passed invalid UTF-8 as converted text; and iconv takes UTF-8 forms beyond
// U+10FFFF, which are not UTF-8 either.
TEST(TextConverterTest, ConversionIntoTheSameEncodingChecksTheText) {
  std::ifstream file(ORLIX_FUZZ_CORPUS_DIR "/text_convert/regress-invalid-utf8-to-utf8.bin",
                     std::ios::binary);
  std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GT(input.size(), 1u) << "reproducer missing";
  const std::string text = input.substr(1);  // the first byte picks the encodings
  std::string out = "untouched";
  EXPECT_FALSE(orlix::ConvertBytes(text, kPPDEncodingUTF8, kPPDEncodingUTF8, &out));
  // The second reproducer: a four-byte form beyond U+10FFFF, which iconv reads.
  std::ifstream beyond(ORLIX_FUZZ_CORPUS_DIR "/text_convert/regress-utf8-beyond-unicode.bin",
                       std::ios::binary);
  std::string input2((std::istreambuf_iterator<char>(beyond)), std::istreambuf_iterator<char>());
  ASSERT_GT(input2.size(), 1u) << "reproducer missing";
  EXPECT_FALSE(orlix::ConvertBytes(input2.substr(1), kPPDEncodingUTF8, kPPDEncodingUTF8, &out));
  EXPECT_FALSE(orlix::ConvertBytes("\xf5\x9f\x98\x80", kPPDEncodingUTF8, kPPDEncodingISOLatin1, &out));
  EXPECT_FALSE(orlix::ConvertBytes("caf\xc3", kPPDEncodingUTF8, kPPDEncodingUTF8, &out));
  EXPECT_FALSE(orlix::ConvertBytes("\x81\x20", kPPDEncodingShiftJIS, kPPDEncodingShiftJIS, &out));
  ASSERT_TRUE(orlix::ConvertBytes("caf\xc3\xa9", kPPDEncodingUTF8, kPPDEncodingUTF8, &out));
  EXPECT_EQ(out, "caf\xc3\xa9");
  ASSERT_TRUE(orlix::ConvertBytes("\x83\x67", kPPDEncodingShiftJIS, kPPDEncodingShiftJIS, &out));
  EXPECT_EQ(out, "\x83\x67");
  ASSERT_TRUE(orlix::ConvertBytes("caf\xe9", kPPDEncodingISOLatin1, kPPDEncodingISOLatin1, &out));
  EXPECT_EQ(out, "caf\xe9");
}

}  // namespace
