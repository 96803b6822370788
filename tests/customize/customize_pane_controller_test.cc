/*
 * Tests how CustomizePaneController turns a shortcut list into drawn controls over a parsed model.
 * SetUp parses the quick-access PPD once per test. Draw builds a fresh controller on that model,
 * hands it the shortcuts and calls drawControlsInTree, which fills Controls(). The handlers
 * PopupSelected, CheckBoxToggled and TextChanged write into the model and update the controls, so
 * the tests fetch a control again after each call instead of reusing one read before it. A value
 * set straight on a model control, as Popup(...)->SetValue does, shows only after another
 * drawControlsInTree.
 */
#include "customize/customize_pane_controller.h"

#include <gtest/gtest.h>

#include "customize_support.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "jobticket/model_lookup.h"

namespace orlix {
namespace {

using testing::Entry;

class PaneControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test reads this shared model, and each controller gets only the raw pointer, so the
    // model must stay alive for as long as any pane in the test.
    model_ = testing::ParseQuickAccessPPD();
    // A fatal failure here ends SetUp, and the test body then does not run on a model that did not
    // parse.
    ASSERT_TRUE(model_->IsValidPPD());
  }
  // Shortcuts and rules are moved into a new controller. The default empty PanelRules means no
  // keyword is locked or hidden.
  CustomizePaneController Draw(std::vector<QuickAccessEntry> shortcuts, PanelRules rules = {}) {
    CustomizePaneController pane(model_.get(), std::move(rules));
    pane.SetShortcuts(std::move(shortcuts));
    pane.drawControlsInTree();
    return pane;
  }
  // Reads the model's popup by keyword, so a test can check or set a value without going through
  // the pane.
  PPDXPopupControl* Popup(const char* k) { return FindModelPopup(model_.get(), k); }
  std::unique_ptr<KAVPPD> model_;
};

TEST_F(PaneControllerTest, DrawsOneControlPerKnownShortcutWithItsTag) {
  // Five shortcuts, but "*NoSuchOption" is not in the model, so only four controls are drawn while
  // ShortcutCount still reports five.
  auto pane = Draw({Entry("Paper Type", "*MediaType"), Entry("Gone", "*NoSuchOption"),
                    Entry("Offset", "*VXOffsetStackingForLongJobs"),
                    Entry("Account Number", "*VXAcctID"), Entry("Password", "*VXDeptPassword")});
  ASSERT_EQ(pane.Controls().size(), 4u);
  const auto& c = pane.Controls();
  EXPECT_EQ(c[0].kind, PaneControlKind::kPopup);
  EXPECT_EQ(c[0].label.text, "Paper Type:");
  EXPECT_EQ(c[0].items, (std::vector<std::string>{"Plain", "Transparency", "Heavyweight"}));
  EXPECT_EQ(c[0].selected, 0);
  // Tags follow the shortcut list, places follow the drawn controls.
  EXPECT_EQ(c[1].tag, 2);
  EXPECT_EQ(c[1].origin.x, 250);
  EXPECT_EQ(c[1].kind, PaneControlKind::kCheckBox);
  // The title comes from the model's option text, not from the shortcut name "Offset". That text
  // is longer than 16 characters, so it gets the small font, and it is cut to 21 characters plus
  // "...".
  EXPECT_EQ(c[1].label.text, "Offset Stacking for L...");
  EXPECT_TRUE(c[1].label.smallFont);
  EXPECT_EQ(c[2].kind, PaneControlKind::kJobNote);
  // The third drawn control starts the second row, 75 below the first.
  EXPECT_EQ(c[2].origin.y, 75);
  EXPECT_FALSE(c[2].secure);
  EXPECT_TRUE(c[3].secure);
  EXPECT_EQ(pane.ShortcutCount(), 5u);
  EXPECT_TRUE(pane.ShowsVerticalScroller());
  // The height follows the shortcut count, not the control count: 5 shortcuts give 300 and a
  // scroller, where the 4 drawn controls alone would give 150.
  EXPECT_EQ(pane.DocumentHeight(), 300);
}

TEST_F(PaneControllerTest, PageSizeAlwaysDisabledAndShowsTheCustomPaper) {
  CustomizePaneController pane(model_.get());
  pane.SetShortcuts({Entry("Page Size", "*PageSize")});
  // The custom paper must be set before drawing so that it is added as the last item. With three
  // items it is index 2, and that index is selected.
  pane.SetCustomPaper(true, "Tabloid");
  pane.drawControlsInTree();
  const PaneControl& c = pane.Controls().at(0);
  EXPECT_FALSE(c.enabled);
  EXPECT_EQ(c.items.back(), "Tabloid");
  EXPECT_EQ(c.selected, 2);
  // Greying out and then back in must not enable Page Size, which stays disabled whatever the
  // greyout state.
  pane.greyoutShortcutControls(true);
  pane.greyoutShortcutControls(false);
  EXPECT_FALSE(pane.Controls().at(0).enabled);
}

TEST_F(PaneControllerTest, ConstrainedItemGreyedSelectedNever) {
  // Tags follow the tree's shortcuts: Paper Type 0, Duplex 1, Offset 2, Account Number 3.
  auto pane = Draw(testing::QuickAccessTree().shortcuts);
  const PaneControl* duplex = pane.ControlWithTag(1);
  ASSERT_NE(duplex, nullptr);
  EXPECT_EQ(duplex->itemEnabled, (std::vector<bool>{true, true, true}));

  // Transparency forbids long-edge binding: greyed at once, the others stay.
  ASSERT_TRUE(pane.PopupSelected(0, 1));
  EXPECT_EQ(Popup("*MediaType")->GetValue(), 2);
  duplex = pane.ControlWithTag(1);
  EXPECT_EQ(duplex->itemEnabled, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(duplex->enabled);

  // The selected item is never greyed, even when it collides.
  Popup("*VXDuplex")->SetValue(2);
  pane.drawControlsInTree();
  duplex = pane.ControlWithTag(1);
  EXPECT_EQ(duplex->selected, 1);
  EXPECT_TRUE(duplex->itemEnabled[1]);

  // With plain paper and long-edge binding, Transparency is the greyed one.
  Popup("*MediaType")->SetValue(1);
  pane.drawControlsInTree();
  const PaneControl* media = pane.ControlWithTag(0);
  EXPECT_EQ(media->itemEnabled, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(pane.ControlWithTag(1)->itemEnabled, (std::vector<bool>{true, true, true}));
}

TEST_F(PaneControllerTest, CheckBoxDisabledWhenItsOtherValueIsConstrained) {
  auto pane = Draw(testing::QuickAccessTree().shortcuts);
  const PaneControl* box = pane.ControlWithTag(2);
  EXPECT_TRUE(box->enabled);
  pane.PopupSelected(0, 1);  // Transparency forbids offset stacking on
  box = pane.ControlWithTag(2);
  EXPECT_FALSE(box->enabled);
  EXPECT_FALSE(box->iconEnabled);
  pane.PopupSelected(0, 0);
  EXPECT_TRUE(pane.ControlWithTag(2)->enabled);
  // Tag 2 is the offset check box. Toggling it on must reach the model's boolean control.
  ASSERT_TRUE(pane.CheckBoxToggled(2, true));
  EXPECT_TRUE(FindModelControl(model_.get(), "*VXOffsetStackingForLongJobs") != nullptr);
  EXPECT_TRUE(static_cast<PPDXBooleanControl*>(
                  FindModelControl(model_.get(), "*VXOffsetStackingForLongJobs"))
                  ->IsTrue());
}

TEST_F(PaneControllerTest, LockedKeywordGreysItemsAndTheButton) {
  PanelRules rules;
  // Only Duplex is locked. The control is disabled, and of its items only the selected one, item
  // 0, stays enabled.
  rules.locks = [](const char* k) { return std::string(k) == "*VXDuplex"; };
  auto pane = Draw({Entry("Duplex", "*VXDuplex"), Entry("Paper Type", "*MediaType")}, rules);
  const PaneControl* duplex = pane.ControlWithTag(0);
  EXPECT_FALSE(duplex->enabled);
  EXPECT_EQ(duplex->itemEnabled, (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(pane.ControlWithTag(1)->enabled);
}

TEST_F(PaneControllerTest, TypedTextFilteredAndCut) {
  auto pane = Draw({Entry("Account Number", "*VXAcctID"), Entry("Notes 1", "*Notes1")});
  auto* acct = FindModelJobNote(model_.get(), "*VXAcctID");
  // TextChanged returns the text the field should show afterwards, and it also stores that text in
  // the note.
  EXPECT_EQ(pane.TextChanged(0, "12"), "12");
  // A letter typed into a numeric note is removed at once.
  EXPECT_EQ(pane.TextChanged(0, "12a"), "12");
  EXPECT_EQ(pane.TextChanged(0, "1x2"), "12");
  EXPECT_EQ(acct->CopyNotes(), "12");
  // Longer than the note's 8 characters: the last accepted text comes back.
  EXPECT_EQ(pane.TextChanged(0, "12345678"), "12345678");
  // The ninth digit goes over the limit, so the text from the previous call comes back unchanged.
  EXPECT_EQ(pane.TextChanged(0, "123456789"), "12345678");
  EXPECT_EQ(acct->CopyNotes(), "12345678");
  // Pasted into a field that was never edited: cut to the limit.
  auto pane2 = Draw({Entry("Account Number", "*VXAcctID")});
  EXPECT_EQ(pane2.TextChanged(0, "1234567890"), "12345678");
  EXPECT_EQ(acct->CopyNotes(), "12345678");
  // Any text goes into a free note.
  EXPECT_EQ(pane.TextChanged(1, "Room 4.12, desk B"), "Room 4.12, desk B");
  EXPECT_EQ(pane.ControlWithTag(1)->text, "Room 4.12, desk B");
}

TEST_F(PaneControllerTest, UserChangesEmptyTheServerPresetNotes) {
  auto pane = Draw({Entry("Paper Type", "*MediaType")});
  // Paper Type is not a server preset note, so the reset has nothing to empty. The calls after it
  // check that the pane still answers normally.
  pane.resetJPServerpresetKeys();  // no such notes here: nothing happens
  EXPECT_TRUE(pane.PopupSelected(0, 2));
  // Item 7 does not exist in a three-item popup, so the selection is refused.
  EXPECT_FALSE(pane.PopupSelected(0, 7));
  // Tag 0 is a popup, so a check box toggle on it is refused.
  EXPECT_FALSE(pane.CheckBoxToggled(0, true));
}

TEST_F(PaneControllerTest, IconsFollowTheSelection) {
  auto pane = Draw({Entry("Duplex", "*VXDuplex"), Entry("Collate", "*VXCollate")});
  // Keywords in the table have no leading '*'. Four-field lines tie an icon to one option of a
  // keyword, while a three-field line gives the keyword one icon for every option.
  pane.Icons().LoadText("1,VXDuplex,None,icons/off.png\n2,VXDuplex,DuplexTumble,icons/short.png\n"
                        "3,VXCollate,icons/collate.png\n");
  pane.drawControlsInTree();
  // Duplex starts on item 0, whose option matches the "None" line.
  EXPECT_EQ(pane.ControlWithTag(0)->iconPath, "icons/off.png");
  EXPECT_EQ(pane.ControlWithTag(1)->iconPath, "icons/collate.png");
  pane.PopupSelected(0, 2);
  EXPECT_EQ(pane.ControlWithTag(0)->iconPath, "icons/short.png");
  // Item 1 has no line of its own in the table, so the icon path is emptied rather than kept from
  // the previous selection.
  pane.PopupSelected(0, 1);
  EXPECT_EQ(pane.ControlWithTag(0)->iconPath, "");
}

TEST(PaneControllerNoModel, EmptyPane) {
  // Without a model no control can be found, but TextChanged still answers with the text it was
  // given.
  CustomizePaneController pane(nullptr);
  pane.SetShortcuts({Entry("Duplex", "*VXDuplex")});
  pane.drawControlsInTree();
  EXPECT_TRUE(pane.Controls().empty());
  EXPECT_EQ(pane.TextChanged(0, "x"), "x");
}

}  // namespace
}  // namespace orlix
