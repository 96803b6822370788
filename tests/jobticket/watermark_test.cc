/*
 * Tests the watermark built from its comma-separated description: how each field reads (atoi-like
 * numbers, clamping, the exact "1" for first page), the byte limits on font name and text, and the
 * conversion of the text to hex in an encoding picked from language and font. The resource tests
 * check placement by orientation, the choice of template, whole resources compared with golden
 * PostScript files, and that AddWatermarkResource puts one fragment at the feature site of a job
 * ticket. GetWMTextInHex rewrites the text in place on its first call, so later calls return the
 * cached hex whatever language they pass.
 */
#include "jobticket/kav_watermark.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "jobticket/kav_job_ticket.h"
#include "jobticket/watermark_resource.h"
#include "host/memory_host.h"

namespace orlix {
namespace {

// Fields 6, 8, 10 and 11 hold "any" and leave the others unaffected; the text is everything after
// the fourteenth comma, so its own comma survives, and description() gives back the input
// unchanged.
TEST(KAVWatermarkTest, ReadsEveryFieldAndKeepsCommasInTheText) {
  KAVWatermark wm("0,10,20,255,0,0,any,1,any,450,any,any,72,Helvetica,Top, secret");
  EXPECT_FALSE(wm.clear_color());
  EXPECT_EQ(wm.x_offset(), 10);
  EXPECT_EQ(wm.y_offset(), 20);
  EXPECT_EQ(wm.red(), 255);
  EXPECT_EQ(wm.green(), 0);
  EXPECT_EQ(wm.blue(), 0);
  EXPECT_TRUE(wm.first_page_only());
  EXPECT_EQ(wm.angle_tenths(), 450);
  EXPECT_EQ(wm.font_size(), 72);
  EXPECT_EQ(wm.font_name(), "Helvetica");
  EXPECT_EQ(wm.text(), "Top, secret");
  EXPECT_EQ(wm.description(), "0,10,20,255,0,0,any,1,any,450,any,any,72,Helvetica,Top, secret");
}

TEST(KAVWatermarkTest, ShortOrOddDescriptions) {
  // A clear field of 5 reads as true; only three fields are given, so size, font and text read as
  // zero or empty.
  KAVWatermark missing("5, -7x,+3");
  EXPECT_TRUE(missing.clear_color());
  EXPECT_EQ(missing.x_offset(), -7);  // atoi stops at the first non-digit
  EXPECT_EQ(missing.y_offset(), 3);
  EXPECT_EQ(missing.font_size(), 0);
  EXPECT_TRUE(missing.font_name().empty());
  EXPECT_TRUE(missing.text().empty());

  // 99999999999 does not fit an int, field 7 is "01" rather than "1", and the text field is empty
  // after the final comma.
  KAVWatermark huge("0,99999999999,0,0,0,0,0,01,0,0,0,0,0,F,");
  EXPECT_EQ(huge.x_offset(), INT_MAX);  // clamped instead of overflowing
  EXPECT_FALSE(huge.first_page_only());  // only the exact field "1" counts
  EXPECT_TRUE(huge.text().empty());

  // A null description gives an empty description rather than a crash.
  KAVWatermark none(nullptr);
  EXPECT_TRUE(none.description().empty());
}

// The text is 254 + 3 = 257 bytes; a cut at 255 would keep one byte of the euro sign, so the whole
// character goes and 254 bytes remain.
TEST(KAVWatermarkTest, CutsFontNameAndTextToTheirLimits) {
  const std::string font(80, 'F');
  std::string text(254, 'a');
  text += "\xe2\x82\xac";  // a 3-byte euro sign straddling the 255-byte limit
  KAVWatermark wm(("0,0,0,0,0,0,0,0,0,0,0,0,10," + font + "," + text).c_str());
  EXPECT_EQ(wm.font_name(), font.substr(0, KAVWatermark::kMaxFontName));
  EXPECT_EQ(wm.text(), std::string(254, 'a'));  // never half a character
}

TEST(KAVWatermarkTest, FirstPageOnlyFromTheSettingText) {
  // The setting text overrides the description's first-page field: only the exact "True" sets it,
  // while "true" and null both clear it.
  KAVWatermark wm("0,0,0,0,0,0,0,1,0,0,0,0,10,F,x");
  wm.SetFirstPageOnly(L"true");
  EXPECT_FALSE(wm.first_page_only());
  wm.SetFirstPageOnly(L"True");
  EXPECT_TRUE(wm.first_page_only());
  wm.SetFirstPageOnly(nullptr);
  EXPECT_FALSE(wm.first_page_only());
}

// One conversion case; language may be null to test the default.
struct HexCase {
  const char* language;
  const char* font;
  const char* text;
  const char* hex;
};

// Names each parameter case in test output; a null language prints as "(none)".
void PrintTo(const HexCase& c, std::ostream* os) {
  *os << (c.language ? c.language : "(none)") << " " << c.font << " " << c.hex;
}

class WatermarkHexTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(WatermarkHexTest, ConvertsForLanguageAndFont) {
  const HexCase& c = GetParam();
  // The font goes into field 13 of the description and is also passed separately to the
  // conversion.
  KAVWatermark wm((std::string("0,0,0,0,0,0,0,0,0,0,0,0,10,") + c.font + "," + c.text).c_str());
  EXPECT_EQ(wm.GetWMTextInHex(c.language, c.font), c.hex);
}

// A null language behaves like English (é becomes E9); Czech keeps the UTF-8 bytes; in the last
// case the B after the missing character is lost too.
INSTANTIATE_TEST_SUITE_P(
    Languages, WatermarkHexTest,
    ::testing::Values(
        // Latin 9 with the euro sign moved to 0x80.
        HexCase{"English", "Helvetica", "A\xe2\x82\xac", "4180"},
        HexCase{nullptr, "Helvetica", "\xc3\xa9t\xc3\xa9", "E974E9"},
        // Japanese only converts to the Japanese encoding for vertical fonts.
        HexCase{"Japanese", "HeiseiMin-W3-H", "\xe7\xa7\x98", "94E9"},
        HexCase{"Japanese", "Helvetica", "A\xe2\x82\xac", "4180"},
        // GBK: the 0xA4 trail byte of U+5DE5 stays.
        HexCase{"Chinese", "AdobeSongStd-Light", "\xe5\xb7\xa5", "B9A4"},
        // These languages keep UTF-8.
        HexCase{"Czech", "Helvetica", "\xc5\xa1", "C5A1"},
        // Conversion stops at the first character the encoding lacks.
        HexCase{"English", "Helvetica", "A\xe4\xb8\xad" "B", "41"}));

// After the English call the text holds the Latin 9 bytes, so the Polish call, whatever its own
// encoding, returns the same hex.
TEST(KAVWatermarkTest, ConvertsOnceAndServesTheCache) {
  KAVWatermark wm("0,0,0,0,0,0,0,0,0,0,0,0,10,Helvetica,A\xe2\x82\xac");
  EXPECT_EQ(wm.GetWMTextInHex("English", "Helvetica"), "4180");
  EXPECT_EQ(wm.text(), "\x41\x80");  // converted in place
  EXPECT_EQ(wm.GetWMTextInHex("Polish", "Helvetica"), "4180");
}

// Orientations 1 and 3 give the offsets as they are; 2 sets the first flag and maps (10, 20) to
// (-20, 10); 4 sets the second flag and maps it to (20, -10).
TEST(WatermarkResourceTest, PlacementByOrientation) {
  EXPECT_EQ(PlaceWatermark(1, 10, 20), (WatermarkPlacement{false, false, 10, 20}));
  EXPECT_EQ(PlaceWatermark(2, 10, 20), (WatermarkPlacement{true, false, -20, 10}));
  EXPECT_EQ(PlaceWatermark(3, 10, 20), (WatermarkPlacement{false, false, 10, 20}));
  EXPECT_EQ(PlaceWatermark(4, 10, 20), (WatermarkPlacement{false, true, 20, -10}));
}

// A Japanese language with a -V font picks kJ or kJRgb by the third argument; Japanese with a
// Latin font falls to kL; null language and font with false give kLRgb.
TEST(WatermarkResourceTest, TemplateChoice) {
  using T = WatermarkTemplate;
  EXPECT_EQ(ChooseWatermarkTemplate("Japanese", "HeiseiMin-W3-V", true), T::kJ);
  EXPECT_EQ(ChooseWatermarkTemplate("Japanese", "HeiseiMin-W3-V", false), T::kJRgb);
  EXPECT_EQ(ChooseWatermarkTemplate("Japanese", "Helvetica", true), T::kL);
  EXPECT_EQ(ChooseWatermarkTemplate("Chinese", "AdobeSongStd-Light", true), T::kC);
  EXPECT_EQ(ChooseWatermarkTemplate("Turkish", "Helvetica", true), T::kE);
  EXPECT_EQ(ChooseWatermarkTemplate(nullptr, nullptr, false), T::kLRgb);
}

// Read in binary so the bytes compare exactly; a missing file yields an empty string, which the
// golden test stops on.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(ORLIX_FIXTURES_DIR) + "/watermark/" + name + ".ps", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One golden case: fixture name, description, orientation and language passed to
// MakeWatermarkResource.
struct GoldenCase {
  const char* fixture;
  const char* description;
  int orientation;
  const char* language;
};

// Names the case in test listings (the default prints the struct's bytes).
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.fixture; }

class WatermarkGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

// The assertion stops a missing fixture from being reported as a mismatch against an empty string.
TEST_P(WatermarkGoldenTest, ResourceMatchesGolden) {
  const GoldenCase& c = GetParam();
  KAVWatermark wm(c.description);
  const std::string expected = ReadFixture(c.fixture);
  ASSERT_FALSE(expected.empty()) << c.fixture;
  EXPECT_EQ(MakeWatermarkResource(wm, c.orientation, c.language), expected);
}

// The cases span all four orientations, clear and coloured text, and Latin, Japanese, Chinese and
// Russian templates.
INSTANTIATE_TEST_SUITE_P(
    Templates, WatermarkGoldenTest,
    ::testing::Values(
        GoldenCase{"latin_rgb_portrait", "0,10,20,255,0,0,9,1,9,450,9,9,72,Helvetica,Hello, World", 1, "English"},
        GoldenCase{"latin_clear_landscape", "1,10,20,0,0,0,0,0,0,-300,0,0,48,Times-Roman,A\xe2\x82\xac", 2,
                   "French"},
        GoldenCase{"japanese_clear_reverse_landscape",
                   "1,10,20,0,0,0,0,0,0,450,0,0,60,HeiseiMin-W3-H,\xe7\xa7\x98\xe5\xaf\x86", 4, "Japanese"},
        GoldenCase{"japanese_rgb_portrait",
                   "0,-5,7,0,128,255,0,1,0,0,0,0,36,HeiseiKakuGo-W5-V,\xe7\xa4\xbe\xe5\xa4\x96\xe7\xa7\x98", 1,
                   "Japanese"},
        GoldenCase{"chinese_portrait",
                   "1,0,0,128,128,128,0,0,0,450,0,0,54,AdobeSongStd-Light-Acro,\xe5\xb7\xa5\xe4\xbd\x9c", 3,
                   "Chinese"},
        GoldenCase{"russian_landscape",
                   "0,30,-40,0,0,255,0,1,0,900,0,0,40,Arial,\xd0\xa2\xd0\xb5\xd1\x81\xd1\x82", 2, "Russian"}));

// The only difference between the two watermarks is field 7, and it shows up as the
// waterMarkAllPages value the resource stores.
TEST(WatermarkResourceTest, FirstPageOnlyRunsTheProcedureOnPageOneOnly) {
  KAVWatermark first("0,0,0,0,0,0,0,1,0,0,0,0,10,Helvetica,x");
  KAVWatermark every("0,0,0,0,0,0,0,0,0,0,0,0,10,Helvetica,x");
  EXPECT_NE(MakeWatermarkResource(first, 1, "English").find("globaldict /waterMarkAllPages false put"),
            std::string::npos);
  EXPECT_NE(MakeWatermarkResource(every, 1, "English").find("globaldict /waterMarkAllPages true put"),
            std::string::npos);
}

// A Heiti name with extra text before and after is cut to its core name in both the run path and
// composefont; an unknown name passes through unchanged.
TEST(WatermarkResourceTest, ChineseFontNamesAreNormalised) {
  KAVWatermark heiti("0,0,0,0,0,0,0,0,0,0,0,0,10,X-AdobeHeitiStd-Regular-Y,x");
  const std::string resource = MakeWatermarkResource(heiti, 1, "Chinese");
  EXPECT_NE(resource.find("(Resource/AcroCIDFont/AdobeHeitiStd-Regular) run"), std::string::npos);
  EXPECT_NE(resource.find("[/AdobeHeitiStd-Regular] composefont"), std::string::npos);
  KAVWatermark other("0,0,0,0,0,0,0,0,0,0,0,0,10,MyFont,x");
  EXPECT_NE(MakeWatermarkResource(other, 1, "Chinese").find("(Resource/AcroCIDFont/MyFont) run"),
            std::string::npos);
}

// The fragment must start with the marker line (rfind at 0) and carry the text "Draft" as hex
// bytes.
TEST(WatermarkResourceTest, AddsTheResourceAtTheFeatureSite) {
  MemoryHost host;
  PrintSettingsTicket settings_ticket(host.GetPrintSession(), host.GetPrintSettings());
  KAVJobTicket ticket(&settings_ticket, host.GetPrintSettings(), "key");
  KAVWatermark wm("0,0,0,0,0,0,0,0,0,0,0,0,10,Helvetica,Draft");
  EXPECT_TRUE(AddWatermarkResource(ticket, wm, 1, "English"));
  ASSERT_EQ(ticket.Fragments().size(), 1u);
  EXPECT_EQ(ticket.Fragments()[0].site, kSiteFeature);
  EXPECT_EQ(ticket.Fragments()[0].data.rfind("%%KAV Begin Watermark resource \n", 0), 0u);
  EXPECT_NE(ticket.Fragments()[0].data.find("<4472616674>"), std::string::npos);
}

}  // namespace
}  // namespace orlix
