/*
 * Tests the shortcut list editor through sessions of Open, edits, then OK or Cancel on the
 * quick-access tree. Make gives each editor a provider of two default shortcuts and a store
 * callback that records what it is handed, counting calls in stores_. Open lists the groups left
 * after the hide rule and takes the chosen shortcuts. Outline and table selection calls decide
 * which buttons are on, and Add, Remove, MoveUp, MoveDown and Defaults edit the chosen list.
 * Cancel restores the list as opened without storing. OK stores the list, or the defaults when it
 * is empty, and both end the session.
 */
#include "customize/shortcut_list_editor.h"

#include <gtest/gtest.h>

#include "customize_support.h"

namespace orlix {
namespace {

using testing::Entry;

class EditorTest : public ::testing::Test {
 protected:
  ShortcutListEditor Make(PanelRules rules = {}) {
    return ShortcutListEditor(
        std::move(rules),
        [] {
          // These two entries are what Defaults puts in place and what OK stores for an empty
          // list.
          return std::vector<QuickAccessEntry>{Entry("Paper Type", "*MediaType"),
                                               Entry("Print on Both Sides", "*VXDuplex")};
        },
        [this](const std::vector<QuickAccessEntry>& list) {
          // The callback keeps the last list and counts calls, so the tests can check that Cancel
          // never stores.
          stored_ = list;
          ++stores_;
        });
  }
  std::vector<std::string> Keys(const ShortcutListEditor& e) { return e.ChosenKeys(); }
  std::vector<QuickAccessEntry> stored_;
  int stores_ = 0;
};

TEST_F(EditorTest, OpeningListsGroupsAndTheChosenShortcuts) {
  auto editor = Make();
  editor.Open(testing::QuickAccessTree());
  EXPECT_TRUE(editor.validWindowSessionRunning());
  ASSERT_EQ(editor.Available().size(), 2u);
  EXPECT_EQ(editor.Available()[1].controls.size(), 5u);
  EXPECT_EQ(editor.ChosenNames().front(), "Paper Type");
  EXPECT_EQ(editor.ChosenKeys().size(), 4u);
  const ShortcutButtons& b = editor.Buttons();
  // Nothing is selected yet in either view, so every button is off.
  EXPECT_FALSE(b.add || b.remove || b.moveUp || b.moveDown);
}

TEST_F(EditorTest, HiddenControlsAndEmptiedGroupsLeaveTheOutline) {
  PanelRules rules;
  // Hiding all three Paper Handling controls removes that group. Hiding the Staple control leaves
  // Finish with offset stacking first.
  rules.hides = [](const char* k) {
    std::string s = k;
    return s == "*PageSize" || s == "*MediaType" || s == "*VXDuplex" || s == "*VXStaple";
  };
  auto editor = Make(rules);
  editor.Open(testing::QuickAccessTree());
  ASSERT_EQ(editor.Available().size(), 1u);
  EXPECT_EQ(editor.Available()[0].keyword, "Finish");
  EXPECT_EQ(editor.Available()[0].controls.front().keyword, "*VXOffsetStackingForLongJobs");
}

TEST_F(EditorTest, AddAppendsOnlyWhatIsNotChosen) {
  auto editor = Make();
  editor.Open(testing::QuickAccessTree());
  // Selecting the whole first group and one control of the second.
  editor.OutlineSelectionChanged({{0, -1}, {1, 0}, {1, 0}});
  EXPECT_TRUE(editor.Buttons().add);
  EXPECT_EQ(editor.SelectedKeywords(),
            (std::vector<std::string>{"*PageSize", "*MediaType", "*VXDuplex", "*VXStaple"}));
  editor.Add();
  // Page Size and Staple are appended in selection order. Paper Type and Duplex were already
  // chosen and are skipped, and the four opened rows keep their places.
  EXPECT_EQ(Keys(editor), (std::vector<std::string>{"*MediaType", "*VXDuplex",
                                                    "*VXOffsetStackingForLongJobs", "*VXAcctID",
                                                    "*PageSize", "*VXStaple"}));
  // Add clears the outline selection, which turns the add button off.
  EXPECT_FALSE(editor.Buttons().add);
  EXPECT_TRUE(editor.SelectedKeywords().empty());
  // Adding a control already chosen changes nothing.
  auto before = Keys(editor);
  // Group 0, control 1 is Paper Type, which is already in the list.
  editor.OutlineSelectionChanged({{0, 1}});
  editor.Add();
  EXPECT_EQ(Keys(editor), before);
}

TEST_F(EditorTest, MoveButtonsFollowTheSingleSelectedRow) {
  auto editor = Make();
  editor.Open(testing::QuickAccessTree());
  struct Case {
    std::set<int> rows;
    bool remove, up, down;
  };
  // With four rows: row 0 cannot move up, row 3 cannot move down, a middle row can do both, and
  // several rows or none allow no move. Remove needs at least one row.
  for (const Case& c : {Case{{0}, true, false, true}, Case{{3}, true, true, false},
                        Case{{1}, true, true, true}, Case{{1, 2}, true, false, false},
                        Case{{}, false, false, false}}) {
    editor.TableSelectionChanged(c.rows);
    EXPECT_EQ(editor.Buttons().remove, c.remove);
    EXPECT_EQ(editor.Buttons().moveUp, c.up);
    EXPECT_EQ(editor.Buttons().moveDown, c.down);
  }
  editor.TableSelectionChanged({1});
  // Row 1 goes to row 0 and the selection follows it, so a second MoveUp meets the first row and
  // does nothing.
  editor.MoveUp();
  EXPECT_EQ(Keys(editor)[0], "*VXDuplex");
  EXPECT_EQ(editor.SelectedRows(), (std::set<int>{0}));
  EXPECT_FALSE(editor.Buttons().moveUp);
  editor.MoveUp();  // first row: nothing
  EXPECT_EQ(Keys(editor)[0], "*VXDuplex");
  editor.TableSelectionChanged({2});
  // Row 2 goes to the last row, 3, and moving down again changes nothing.
  editor.MoveDown();
  EXPECT_EQ(Keys(editor)[3], "*VXOffsetStackingForLongJobs");
  EXPECT_FALSE(editor.Buttons().moveDown);
  editor.MoveDown();
  EXPECT_EQ(Keys(editor)[3], "*VXOffsetStackingForLongJobs");
}

TEST_F(EditorTest, RemoveSeveralRows) {
  auto editor = Make();
  editor.Open(testing::QuickAccessTree());
  // Rows 0 and 2, Paper Type and Offset, are removed together. The names are removed with their
  // keywords.
  editor.TableSelectionChanged({0, 2});
  editor.Remove();
  EXPECT_EQ(Keys(editor), (std::vector<std::string>{"*VXDuplex", "*VXAcctID"}));
  EXPECT_EQ(editor.ChosenNames(), (std::vector<std::string>{"Print on Both Sides", "Account Number"}));
  EXPECT_FALSE(editor.Buttons().remove);
}

TEST_F(EditorTest, CancelRestoresTheListAsOpened) {
  auto editor = Make();
  editor.Open(testing::QuickAccessTree());
  auto names = editor.ChosenNames();
  auto keys = Keys(editor);
  // The whole Finish group is added, then rows removed, a row moved and the defaults taken, all
  // before Cancel.
  editor.OutlineSelectionChanged({{1, -1}});
  editor.Add();
  editor.TableSelectionChanged({0, 1});
  editor.Remove();
  editor.TableSelectionChanged({2});
  editor.MoveUp();
  editor.Defaults();
  editor.Cancel();
  EXPECT_EQ(editor.ChosenNames(), names);
  EXPECT_EQ(Keys(editor), keys);
  EXPECT_FALSE(editor.validWindowSessionRunning());
  EXPECT_EQ(stores_, 0);
}

TEST_F(EditorTest, OKStoresTheListOrTheDefaultsWhenEmpty) {
  auto editor = Make();
  editor.Open(testing::QuickAccessTree());
  // Group 1, control 3 is Notes 1, the one control of that group not yet chosen, so it is appended
  // as the fifth entry.
  editor.OutlineSelectionChanged({{1, 3}});
  editor.Add();
  editor.OK();
  ASSERT_EQ(stores_, 1);
  EXPECT_EQ(stored_.size(), 5u);
  EXPECT_EQ(stored_.back(), Entry("Notes 1", "*Notes1"));
  EXPECT_FALSE(editor.validWindowSessionRunning());

  editor.Open(testing::QuickAccessTree());
  // All four rows are removed, so OK falls back to the provider's two defaults.
  editor.TableSelectionChanged({0, 1, 2, 3});
  editor.Remove();
  EXPECT_TRUE(editor.ChosenKeys().empty());
  editor.OK();
  EXPECT_EQ(stored_, (std::vector<QuickAccessEntry>{Entry("Paper Type", "*MediaType"),
                                                   Entry("Print on Both Sides", "*VXDuplex")}));
}

TEST_F(EditorTest, DefaultsReplaceTheList) {
  auto editor = Make();
  editor.Open(testing::QuickAccessTree());
  editor.TableSelectionChanged({1});
  // Defaults replaces the list and clears the table selection, which turns off remove and both
  // moves.
  editor.Defaults();
  EXPECT_EQ(Keys(editor), (std::vector<std::string>{"*MediaType", "*VXDuplex"}));
  EXPECT_TRUE(editor.SelectedRows().empty());
  EXPECT_FALSE(editor.Buttons().moveUp || editor.Buttons().moveDown || editor.Buttons().remove);
}

}  // namespace
}  // namespace orlix
