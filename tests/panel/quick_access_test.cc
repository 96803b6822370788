// The quick-access pane as the view gets it and the user's actions on it,
// the customization dialog's result, and the string tables behind the texts.
#include <gtest/gtest.h>

#include "panel/pde_bundle.h"
#include "panel/string_tables.h"
#include "panel_fixture.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "support/source_bundle.h"

namespace orlix::testing {
namespace {

const QuickAccessControl* PaneControl(const QuickAccessPane& pane, const std::string& keyword) {
  for (const auto& c : pane.controls)
    if (c.keyword == keyword) return &c;
  return nullptr;
}

TEST_F(PanelTest, PaneFollowsActionsAndConstraints) {
  ASSERT_NE(Open(), nullptr);
  const QuickAccessControl* duplex = PaneControl(view_.pane(), "*VXDuplex");
  ASSERT_NE(duplex, nullptr);
  ASSERT_EQ(duplex->kind, QuickAccessKind::kPopup);
  for (bool enabled : duplex->item_enabled) EXPECT_TRUE(enabled);

  // Transparencies forbid two-sided printing: greyed in the pane, except
  // the selected item.
  Control("*MediaType")->SetCurrentControlWithCFString("Transparency");
  panel_->GetUI_PanelPtr()->DrawUserPane();
  duplex = PaneControl(view_.pane(), "*VXDuplex");
  ASSERT_NE(duplex, nullptr);
  int greyed = 0;
  for (std::size_t i = 0; i < duplex->items.size(); ++i) {
    if (static_cast<int>(i) == duplex->selected) {
      EXPECT_TRUE(duplex->item_enabled[i]);
    }
    greyed += duplex->item_enabled[i] ? 0 : 1;
  }
  EXPECT_EQ(greyed, 2);

  // Choosing an item sets the model and forgets a server preset.
  PPDXJobNote* preset = panel_->GetUI_PanelPtr()->EnsureJobNote("*PresetName");
  preset->SetNotes("Brochure");
  view_.events()->OnShortcutPopupChosen(duplex->tag, 0);
  EXPECT_EQ(preset->CopyNotes(), "");
}

TEST_F(PanelTest, JobNoteFieldsKeepTheirRules) {
  ASSERT_NE(Open(), nullptr);
  view_.Script(PanelWindow::kCustomizationDialog,
               [](ScriptedPanelView&, PanelEvents& e) { e.OnCustomizationOK({"*VXAcctID", "*Notes1"}); });
  view_.events()->OnCustomizeQuickAccessClicked();
  const QuickAccessControl* id = PaneControl(view_.pane(), "*VXAcctID");
  ASSERT_NE(id, nullptr);
  const int tag = id->tag;
  PPDXJobNote* idNote = panel_->getPPDPtr()->GetControls()->FindJobNote("*VXAcctID", true);
  ASSERT_NE(idNote, nullptr);
  // A numeric note drops a typed letter at once and keeps its length (12).
  EXPECT_EQ(view_.events()->OnShortcutTextChanged(tag, "12a3"), "123");
  EXPECT_EQ(view_.events()->OnShortcutTextChanged(tag, "123456789012"), "123456789012");
  EXPECT_EQ(view_.events()->OnShortcutTextChanged(tag, "1234567890123"), "123456789012");
  EXPECT_EQ(idNote->CopyNotes(), "123456789012");
  // A text note takes what is typed.
  const QuickAccessControl* shortcut = PaneControl(view_.pane(), "*Notes1");
  ASSERT_NE(shortcut, nullptr);
  PPDXJobNote* notes = panel_->getPPDPtr()->GetControls()->FindJobNote("*Notes1", true);
  EXPECT_EQ(view_.events()->OnShortcutTextChanged(shortcut->tag, "Room 4.12, desk B"), "Room 4.12, desk B");
  EXPECT_EQ(notes->CopyNotes(), "Room 4.12, desk B");
}

TEST_F(PanelTest, CustomizationDialogStoresTheChosenList) {
  ASSERT_NE(Open(), nullptr);
  view_.Script(PanelWindow::kCustomizationDialog, [this](ScriptedPanelView& v, PanelEvents& e) {
    const CustomizationDialogData& d = v.customization_data();
    EXPECT_FALSE(d.available.empty());
    EXPECT_EQ(d.chosen.size(), panel_->GetUI_PanelPtr()->Tree().shortcuts.size());
    e.OnCustomizationOK({"*VXStaple", "*VXDuplex", "*NoSuchControl"});
  });
  view_.events()->OnCustomizeQuickAccessClicked();
  std::vector<std::string> chosen;
  for (const auto& s : panel_->GetUI_PanelPtr()->Tree().shortcuts) chosen.push_back(s.keyword);
  EXPECT_EQ(chosen, (std::vector<std::string>{"*VXStaple", "*VXDuplex"}));
  EXPECT_EQ(view_.pane().controls.size(), 2u);

  // The next dialog for the queue shows the stored list.
  panel_.reset();
  ASSERT_NE(Open(), nullptr);
  chosen.clear();
  for (const auto& s : panel_->GetUI_PanelPtr()->Tree().shortcuts) chosen.push_back(s.keyword);
  EXPECT_EQ(chosen, (std::vector<std::string>{"*VXStaple", "*VXDuplex"}));

  // OK with an empty list stores the PPD's own shortcuts; Cancel changes nothing.
  view_.Script(PanelWindow::kCustomizationDialog, [](ScriptedPanelView&, PanelEvents& e) { e.OnCustomizationOK({}); });
  view_.events()->OnCustomizeQuickAccessClicked();
  EXPECT_EQ(panel_->GetUI_PanelPtr()->Tree().shortcuts.size(), 5u);
  view_.events()->OnCustomizeQuickAccessClicked();  // no actions: the window is cancelled
  EXPECT_EQ(panel_->GetUI_PanelPtr()->Tree().shortcuts.size(), 5u);
}

std::vector<std::string> TreeShortcuts(OrlixFeaturesPDE& panel) {
  std::vector<std::string> out;
  for (const auto& s : panel.GetUI_PanelPtr()->Tree().shortcuts) out.push_back(s.keyword);
  return out;
}

std::vector<std::string> PaneShortcuts(const QuickAccessPane& pane) {
  std::vector<std::string> out;
  for (const auto& c : pane.controls) out.push_back(c.keyword);
  return out;
}

// The sample names seven shortcuts: the page size never reaches the panel
// and copies is a range, which the pane has no widget for. The pane, the
// customization dialog's current list and its defaults show the same five,
// and an OK of that list unchanged keeps all five, stored and shown.
TEST_F(PanelTest, PaneAndCustomizationAgreeAndAnUnchangedOKKeepsEveryShortcut) {
  const std::vector<std::string> five{"*InputSlot", "*VXDuplex", "*VX_PAPER_ORIENTATION", "*VXColorMode", "*Notes1"};
  ASSERT_NE(Open(), nullptr);
  PDEData& data = *panel_->GetPDEDataPtr();
  EXPECT_TRUE(data.IsValidBasicPanelControl(Control("*VXCopies")));
  EXPECT_FALSE(data.MayBeShortcut(Control("*VXCopies")));
  EXPECT_TRUE(data.MayBeShortcut(Control("*Notes1")));
  EXPECT_EQ(TreeShortcuts(*panel_), five);
  EXPECT_EQ(PaneShortcuts(view_.pane()), five);

  std::vector<std::string> offered, defaults, copiesGroup;
  view_.Script(PanelWindow::kCustomizationDialog, [&](ScriptedPanelView& v, PanelEvents& e) {
    const CustomizationDialogData& d = v.customization_data();
    for (const ShortcutChoice& c : d.chosen) offered.push_back(c.keyword);
    for (const ShortcutChoice& c : d.defaults) defaults.push_back(c.keyword);
    for (const ShortcutGroupChoice& g : d.available)
      for (const ShortcutChoice& c : g.controls)
        if (c.keyword == "*VXCopies") copiesGroup.push_back(g.display_name);
    e.OnCustomizationOK(offered);  // the offered list, unchanged
  });
  view_.events()->OnCustomizeQuickAccessClicked();
  EXPECT_EQ(offered, five);
  EXPECT_EQ(defaults, five);
  EXPECT_TRUE(copiesGroup.empty());  // never offered: it could not be kept
  EXPECT_EQ(TreeShortcuts(*panel_), five);
  EXPECT_EQ(PaneShortcuts(view_.pane()), five);

  // Stored: the next dialog for the queue shows the five.
  panel_.reset();
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(TreeShortcuts(*panel_), five);
  EXPECT_EQ(PaneShortcuts(view_.pane()), five);
}

// A list stored by an earlier version may name a range: it is left out,
// as the pane could not show it and the next OK could not keep it.
TEST_F(PanelTest, StoredShortcutOfAKindThePaneCannotShowIsLeftOut) {
  ASSERT_NE(Open(), nullptr);
  PDEData& data = *panel_->GetPDEDataPtr();
  PPDTree stored;
  stored.AddShortcut("*VXCopies", "Copies");
  stored.AddShortcut("*VXDuplex", "Print on Both Sides");
  ASSERT_TRUE(data.SetPPDShortcuts(stored));
  panel_.reset();
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(TreeShortcuts(*panel_), std::vector<std::string>{"*VXDuplex"});
  EXPECT_EQ(PaneShortcuts(view_.pane()), std::vector<std::string>{"*VXDuplex"});
}

TEST(StringTables, ParseAndFallBack) {
  auto table = ParseStringsTable(
      "/* comment */\n\"A\" = \"one\";\n// line comment\n\"B\"=\"say \\\"two\\\"\\n\";\nbroken line\n\"C\" = \"three\";");
  EXPECT_EQ(table["A"], "one");
  EXPECT_EQ(table["B"], "say \"two\"\n");
  EXPECT_EQ(table["C"], "three");
  EXPECT_EQ(table.size(), 3u);

  SetPDEBundlePath(SourceBundlePath());
  LocalizedText text = Localized("BidiStrings", "CONTINUE", "fallback");
  EXPECT_EQ(text.text, "Continue");
  EXPECT_EQ(text.key, "CONTINUE");
  EXPECT_EQ(Localized("BidiStrings", "NO_SUCH_KEY", "fallback").text, "fallback");
  EXPECT_EQ(Localized("NoSuchTable", "CONTINUE", "fallback").text, "fallback");
}

}  // namespace
}  // namespace orlix::testing
