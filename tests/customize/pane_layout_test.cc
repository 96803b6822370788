/*
 * Checks the pure layout rules of the customize pane and the icon table that maps a keyword and
 * option to an image path. Heights, the scroller and origins depend only on a shortcut count or a
 * control index. Labels depend on the text and on whether the model is Japanese. IconTable is
 * filled from text by LoadText, which returns how many entries it kept, and is read with
 * GetIconPath.
 */
#include "customize/pane_layout.h"

#include <gtest/gtest.h>

#include "customize/icon_table.h"

namespace orlix {
namespace {

TEST(PaneLayout, DocumentHeightAndScrollerByShortcutCount) {
  struct Case {
    size_t count;
    int height;
    bool scroller;
  };
  // Each 150 of height holds four shortcuts, with one page as the minimum: 0 to 4 give 150, 5 to 8
  // give 300, 9 gives 450. The scroller appears once there are more than four shortcuts.
  for (Case c : {Case{0, 150, false}, Case{1, 150, false}, Case{4, 150, false},
                 Case{5, 300, true}, Case{8, 300, true}, Case{9, 450, true}}) {
    EXPECT_EQ(PaneDocumentHeight(c.count), c.height) << c.count;
    EXPECT_EQ(PaneShowsVerticalScroller(c.count), c.scroller) << c.count;
  }
}

TEST(PaneLayout, TwoColumnsNewRowEverySecondControl) {
  EXPECT_EQ(PaneControlOrigin(0).x, 0);
  // Two columns 250 apart and rows 75 apart: index 5 is in the right column of the third row, y
  // 150.
  EXPECT_EQ(PaneControlOrigin(1).x, 250);
  EXPECT_EQ(PaneControlOrigin(1).y, 0);
  EXPECT_EQ(PaneControlOrigin(2).x, 0);
  EXPECT_EQ(PaneControlOrigin(2).y, 75);
  EXPECT_EQ(PaneControlOrigin(5).y, 150);
}

TEST(PaneLayout, FieldLabelCutAtTheThresholds) {
  // 27 characters with the colon stay whole; 28 are cut to 24 + "...".
  std::string name26(26, 'a'), name27(27, 'b');
  EXPECT_EQ(FieldLabel(name26, false).text, name26 + ":");
  EXPECT_TRUE(FieldLabel(name26, false).toolTip.empty());
  PaneLabel cut = FieldLabel(name27, false);
  EXPECT_EQ(cut.text, std::string(24, 'b') + "...");
  EXPECT_EQ(cut.toolTip, name27);
  // Japanese models cut from 15 characters to 11, counting characters, not bytes.
  std::string kana;
  // 14 three-byte characters plus the colon make 15 characters, which reaches the Japanese
  // threshold. The label is cut to 11 characters plus "...", 14 in all, and its first 33 bytes are
  // the first 11 characters untouched.
  for (int i = 0; i < 14; ++i) kana += "\xE3\x81\x82";  // U+3042
  PaneLabel jp = FieldLabel(kana, true);
  EXPECT_EQ(Utf8Length(jp.text), 14u);
  EXPECT_EQ(jp.text.substr(0, 33), kana.substr(0, 33));
  EXPECT_EQ(FieldLabel("\xE3\x81\x82", true).text, "\xE3\x81\x82:");
}

TEST(PaneLayout, CheckBoxTitleSmallTypeAndCut) {
  EXPECT_FALSE(CheckBoxTitle(std::string(16, 'x')).smallFont);
  // Titles longer than 16 characters use the small font.
  EXPECT_TRUE(CheckBoxTitle(std::string(17, 'x')).smallFont);
  PaneLabel t24 = CheckBoxTitle(std::string(24, 'x'));
  EXPECT_TRUE(t24.smallFont);
  // 24 characters is still short enough to keep whole, though in the small font.
  EXPECT_EQ(t24.text.size(), 24u);
  PaneLabel t30 = CheckBoxTitle("Offset Stacking for Long Jobs!");  // 30 characters
  // 30 characters are cut to 21 plus "...", and the full title goes into the tool tip.
  EXPECT_EQ(t30.text, "Offset Stacking for L...");
  EXPECT_TRUE(t30.smallFont);
  EXPECT_EQ(t30.toolTip, "Offset Stacking for Long Jobs!");
}

TEST(IconTable, ThreeAndFourFieldLines) {
  IconTable table;
  // Of six lines, four are kept: the GIF line and the line with no commas are dropped. A CRLF
  // ending and a last line without a newline still load.
  EXPECT_EQ(table.LoadText("1,VXDuplex,None,icons/duplex_off.png\r\n"
                           "2,VXDuplex,DuplexNoTumble,icons/duplex_long.png\n"
                           "3,MediaType,icons/media.png\n"
                           "4,VXStaple,OneLeft,icons/staple.gif\n"  // not a PNG: left out
                           "broken line\n"
                           "5,InputSlot,icons/tray.png"),  // last line without its end
            4u);
  // A leading '*' on the lookup keyword is ignored, so "*VXDuplex" finds the "VXDuplex" lines.
  EXPECT_EQ(table.GetIconPath("*VXDuplex", "DuplexNoTumble"), "icons/duplex_long.png");
  EXPECT_EQ(table.GetIconPath("VXDuplex", "None"), "icons/duplex_off.png");
  EXPECT_EQ(table.GetIconPath("VXDuplex", "DuplexTumble"), "");
  // A three-field line maps the keyword to its icon whatever the selection.
  EXPECT_EQ(table.GetIconPath("MediaType", "Transparency"), "icons/media.png");
  EXPECT_EQ(table.GetIconPath("MediaType", ""), "icons/media.png");
  EXPECT_EQ(table.GetIconPath("InputSlot", "Tray1"), "icons/tray.png");
  EXPECT_EQ(table.GetIconPath("VXStaple", "OneLeft"), "");
}

TEST(IconTable, KeepsAtMost999Entries) {
  std::string text;
  // 1005 three-field lines, K0 to K1004. Only the first 999, K0 to K998, are kept.
  for (int i = 0; i < 1005; ++i) text += "x,K" + std::to_string(i) + ",icons/k.png\n";
  IconTable table;
  EXPECT_EQ(table.LoadText(text), 999u);
  EXPECT_EQ(table.GetIconPath("K998", ""), "icons/k.png");
  EXPECT_EQ(table.GetIconPath("K999", ""), "");
}

TEST(IconTable, MissingFileGivesAnEmptyTable) {
  IconTable table;
  // A folder with no icon file loads nothing and is not an error.
  EXPECT_EQ(table.Load("/nonexistent/folder"), 0u);
}

}  // namespace
}  // namespace orlix
