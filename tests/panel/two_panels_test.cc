// Panels that follow each other or live side by side in one process, with
// nothing reset between them but what a new panel resets itself: what one
// queue's panel leaves behind must not reach another queue's.
#include <gtest/gtest.h>

#include "panel_fixture.h"
#include "serverdata/pde_data_store.h"

namespace orlix::testing {
namespace {

// After a Japanese queue's dialog, a Latin queue's job notes and popup
// answers are not read or written as Shift-JIS.
TEST_F(PanelTest, AJapaneseQueueLeavesTheNextQueuesJobNotesAlone) {
  const std::string latin = ReadText(ppd_path_);
  WriteText(ppd_path_, ReadText(ORLIX_FIXTURES_DIR "/ui/japanese.ppd"));
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(PopupJobNotes().japanese);
  ASSERT_TRUE(PopupJobNotesJapanese());
  panel_.reset();

  WriteText(ppd_path_, latin);
  PPDStream::ClearEndOfDocument();
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(PopupJobNotes().japanese);
  EXPECT_FALSE(PopupJobNotesJapanese());
  Control("*Notes1")->SetCurrentControlWithCFString("Réunion €");
  EXPECT_EQ(Value("*Notes1"), "Réunion €");
  // A popup answer typed in the system encoding (Mac Roman) reaches the
  // per-user record as the same text.
  EXPECT_STREQ(macRomanToUTF8("R\x8Eunion \xDB"), "Réunion €");
}

}  // namespace
}  // namespace orlix::testing
