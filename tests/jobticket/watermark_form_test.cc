#include "jobticket/watermark_form.h"

#include <gtest/gtest.h>

#include "jobticket/kav_watermark.h"

namespace orlix {
namespace {

// A form written by FormatWatermarkForm reads back field for field, by the
// form reader and by the watermark the print path builds from it.
TEST(WatermarkFormTest, WrittenFormsReadBackAsTheyWereMade) {
  WatermarkForm red;
  red.x_offset = -30;
  red.y_offset = 40;
  red.red = 255;
  red.first_page_only = true;
  red.angle_tenths = 450;
  red.font_size = 60;
  red.font_name = "Times-Bold";
  red.text = "TOP SECRET, DO NOT COPY";
  WatermarkForm clear;
  clear.clear_colour = true;
  clear.angle_tenths = -125;
  clear.text = "Entwurf Ä € 草稿";
  WatermarkForm empty;
  empty.text = "";
  struct Case {
    WatermarkForm form;
    const char* expected;
  };
  const Case cases[] = {
      {red, "0,-30,40,255,0,0,0,1,0,450,0,0,60,Times-Bold,TOP SECRET, DO NOT COPY"},
      {clear, "1,0,0,0,0,0,0,0,0,-125,0,0,72,Helvetica,Entwurf Ä € 草稿"},
      {empty, "0,0,0,0,0,0,0,0,0,0,0,0,72,Helvetica,"},
  };
  for (const Case& c : cases) {
    const std::string text = FormatWatermarkForm(c.form);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(ParseWatermarkForm(text), c.form) << text;
    KAVWatermark printed(text.c_str());
    EXPECT_EQ(printed.clear_color(), c.form.clear_colour) << text;
    EXPECT_EQ(printed.x_offset(), c.form.x_offset) << text;
    EXPECT_EQ(printed.y_offset(), c.form.y_offset) << text;
    EXPECT_EQ(printed.red(), c.form.red) << text;
    EXPECT_EQ(printed.first_page_only(), c.form.first_page_only) << text;
    EXPECT_EQ(printed.angle_tenths(), c.form.angle_tenths) << text;
    EXPECT_EQ(printed.font_size(), c.form.font_size) << text;
    EXPECT_EQ(printed.font_name(), c.form.font_name) << text;
    EXPECT_EQ(printed.text(), c.form.text) << text;
  }
}

// Stored forms with odd fields: the unused fields come back as they were,
// so an untouched watermark keeps its text form.
TEST(WatermarkFormTest, UnusedFieldsSurviveAndOddNumbersReadAsAtoiDoes) {
  const std::string stored = "0,10,20,255,0,0,any,1,x,450,a,b,72,Helvetica,Hi, there";
  WatermarkForm form = ParseWatermarkForm(stored);
  EXPECT_EQ(FormatWatermarkForm(form), stored);
  EXPECT_EQ(form.text, "Hi, there");

  form = ParseWatermarkForm(" 7, -7x,+3");  // short: the rest reads as empty
  EXPECT_TRUE(form.clear_colour);
  EXPECT_EQ(form.x_offset, -7);
  EXPECT_EQ(form.y_offset, 3);
  EXPECT_EQ(form.font_size, 0);
  EXPECT_EQ(form.font_name, "");
  EXPECT_EQ(form.text, "");
  EXPECT_FALSE(ParseWatermarkForm("0,0,0,0,0,0,0,yes,0,0,0,0,72,Helvetica,X").first_page_only);
}

TEST(WatermarkFormTest, FontNamesTheFormCanCarry) {
  for (const char* good : {"Helvetica", "Times-BoldItalic", "HeiseiMin-W3-90ms-RKSJ-H", "A"})
    EXPECT_TRUE(IsUsableWatermarkFontName(good)) << good;
  for (const char* bad : {"", "Times Roman", "Helvetica,Bold", "My/Font", "Font(1)", "Caf\xc3\xa9", "Tab\tFont"})
    EXPECT_FALSE(IsUsableWatermarkFontName(bad)) << bad;
  EXPECT_TRUE(IsUsableWatermarkFontName(std::string(63, 'F')));
  EXPECT_FALSE(IsUsableWatermarkFontName(std::string(64, 'F')));
}

TEST(WatermarkFormTest, TextsTheFormCanCarry) {
  for (const char* good : {"", "DRAFT", "Entwurf, Ä €", "草稿 🖨"}) EXPECT_TRUE(IsUsableWatermarkText(good)) << good;
  for (const char* bad : {"two\nlines", "tab\there", "\xc3", "\xc0\x80", "\xed\xa0\x80", "\xc2\x85"})
    EXPECT_FALSE(IsUsableWatermarkText(bad)) << bad;
}

// The whole form fits the 255 bytes the exchange with the job-properties
// window carries; the room left for the text shrinks as the numbers grow.
TEST(WatermarkFormTest, TextRoomKeepsTheFormWithinItsField) {
  WatermarkForm form;
  const std::size_t room = WatermarkTextRoom(form);
  form.text = std::string(room, 'x');
  EXPECT_EQ(FormatWatermarkForm(form).size(), kMaxWatermarkFormBytes);
  form.x_offset = -1500;
  EXPECT_EQ(WatermarkTextRoom(form), room - 4);
  EXPECT_EQ(CutUtf8Text("a\xc3\xa4", 2), "a");  // never half of "ä"
  EXPECT_EQ(CutUtf8Text("abc", 5), "abc");
}

}  // namespace
}  // namespace orlix
