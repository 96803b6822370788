// Panels that follow each other or live side by side in one process, with
// nothing reset between them but what a new panel resets itself: what one
// queue's panel leaves behind must not reach another queue's.
#include <gtest/gtest.h>

#include "panel/pde_data.h"
#include "panel/ui_panel.h"
#include "panel_fixture.h"
#include "serverdata/pde_data_store.h"

namespace orlix::testing {
namespace {

std::vector<std::string> Shortcuts(OrlixFeaturesPDE& panel) {
  std::vector<std::string> keywords;
  for (const auto& s : panel.GetUI_PanelPtr()->Tree().shortcuts) keywords.push_back(s.keyword);
  return keywords;
}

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

// Two dialogs alive at once, for two queues: each panel shows, offers and
// stores its own queue's shortcuts.
TEST_F(PanelTest, TwoPanelsAliveKeepTheirOwnQuickAccessTrees) {
  const std::vector<std::string> five{"*InputSlot", "*VXDuplex", "*VX_PAPER_ORIENTATION", "*VXColorMode",
                                      "*Notes1"};
  // Queue "Other" keeps one shortcut.
  host_.printer().SetName("Other");
  ASSERT_NE(Open(), nullptr);
  view_.Script(PanelWindow::kCustomizationDialog,
               [](ScriptedPanelView&, PanelEvents& e) { e.OnCustomizationOK({"*VXStaple"}); });
  view_.events()->OnCustomizeQuickAccessClicked();
  panel_.reset();

  // The dialog for "Orlix" and, while it is open, one for "Other".
  host_.printer().SetName("Orlix");
  ScriptedPanelView orlixView;
  std::unique_ptr<OrlixFeaturesPDE> orlix = OrlixFeaturesPDE::initWithCallback(&host_, &orlixView);
  ASSERT_NE(orlix, nullptr);
  host_.printer().SetName("Other");
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Shortcuts(*panel_), std::vector<std::string>{"*VXStaple"});
  EXPECT_EQ(Shortcuts(*orlix), five);

  // The older panel's customization offers its own five; its OK changes its
  // own queue's list and nothing of the other panel.
  const std::vector<std::string> two{"*VXColorMode", "*VXDuplex"};
  std::vector<std::string> offered;
  orlixView.Script(PanelWindow::kCustomizationDialog, [&](ScriptedPanelView& v, PanelEvents& e) {
    for (const ShortcutChoice& c : v.customization_data().chosen) offered.push_back(c.keyword);
    e.OnCustomizationOK(two);
  });
  orlixView.events()->OnCustomizeQuickAccessClicked();
  EXPECT_EQ(offered, five);
  EXPECT_EQ(Shortcuts(*orlix), two);
  EXPECT_EQ(orlixView.pane().controls.size(), 2u);
  EXPECT_EQ(Shortcuts(*panel_), std::vector<std::string>{"*VXStaple"});
  EXPECT_EQ(view_.pane().controls.size(), 1u);

  // The next dialog of each queue shows what that queue stored.
  orlix.reset();
  panel_.reset();
  host_.printer().SetName("Orlix");
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Shortcuts(*panel_), two);
  panel_.reset();
  host_.printer().SetName("Other");
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Shortcuts(*panel_), std::vector<std::string>{"*VXStaple"});
}

}  // namespace
}  // namespace orlix::testing
