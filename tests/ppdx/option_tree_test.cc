// The option hierarchy: placing controls, display options, counts, shortcuts.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "ppdx/model_options.h"
#include "ppdx/option_tree.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_special_option.h"

namespace {

// Records each model error in report order as code, keyword and fatal flag. A null keyword is
// stored as an empty string so the tuples can be compared.
struct Errors : orlix::ModelErrorSink {
  std::vector<std::tuple<int, std::string, bool>> list;
  void AddModelError(int16_t code, const char* keyword, bool fatal) override {
    list.emplace_back(code, keyword ? keyword : "", fatal);
  }
};

// Makes a range control with fixed bounds; only the keyword and whether it is shown vary between
// callers.
std::unique_ptr<PPDXControl> Range(const char* keyword, bool visible = true) {
  return std::make_unique<PPDXRangeControl>(keyword, "r", std::vector<std::string>{}, "", 0, 9, 1, 0,
                                            visible);
}

class OptionTreeTest : public ::testing::Test {
 protected:
  // Display options are process-wide and several tests change them, so each test restores the
  // value it found.
  void SetUp() override { saved_ = orlix::DisplayOptions(); }
  void TearDown() override { orlix::SetDisplayOptions(saved_); }
  int saved_ = 0;
  Errors errors_;
};

TEST_F(OptionTreeTest, SetupControlPlacesOnlyIntoRollDowns) {
  // Both parse flags are set here, which is what makes the misplaced controls below get reported.
  orlix::OptionTree tree(orlix::kParseOrphans | orlix::kParseHidden, &errors_);
  auto* page = tree.AddProperty(std::make_unique<PPDXProperty>("Page", "Page", true, true, true));
  auto* pane = tree.AddGroup(std::make_unique<PPDXScrollPane>("Pane", "Pane", true));
  pane->SetParent(page);
  auto* roll = tree.AddGroup(std::make_unique<PPDXRollDown>("Roll", "Roll", true));
  roll->SetParent(pane);
  auto* plain = tree.AddGroup(std::make_unique<PPDXGroup>("Plain", "Plain", true));

  PPDXControl* inRoll = tree.SetupControl(roll, Range("*A"), true);
  PPDXControl* inPlain = tree.SetupControl(plain, Range("*B"), false);
  PPDXControl* orphan = tree.SetupControl(nullptr, Range("*C"), false);
  PPDXControl* bad = tree.SetupControl(nullptr, Range("*D"), true);
  PPDXControl* badPlain = tree.SetupControl(plain, Range("*E"), true);
  // A control gets a parent only from an actual roll-down, as *A does. A plain group leaves *B and
  // *E orphaned just like a null group. Only the two set up with true and no roll-down are
  // reported, each once and non-fatal under its own keyword. All five still stay in the tree's
  // control list.
  EXPECT_EQ(inRoll->GetParent(), roll);
  EXPECT_EQ(roll->Controls().All().size(), 1u);
  EXPECT_TRUE(inPlain->IsOrphan());
  EXPECT_TRUE(orphan->IsOrphan());
  EXPECT_TRUE(bad->IsOrphan());
  EXPECT_TRUE(badPlain->IsOrphan());
  EXPECT_EQ(tree.Controls().All().size(), 5u);
  ASSERT_EQ(errors_.list.size(), 2u);
  EXPECT_EQ(errors_.list[0], std::make_tuple(29, std::string("*D"), false));
  EXPECT_EQ(errors_.list[1], std::make_tuple(29, std::string("*E"), false));

  // Without parsing orphans a missing group is no error.
  Errors quiet;
  orlix::OptionTree strict(0, &quiet);
  strict.SetupControl(nullptr, Range("*X"), true);
  EXPECT_TRUE(quiet.list.empty());
}

TEST_F(OptionTreeTest, InstallableOptionsRollDownCollectsControls) {
  orlix::OptionTree tree;
  // While the installable section is open, a control set up with no group and true lands in the
  // installable roll-down. After closing, a null group leaves the control orphaned.
  tree.OpenInstallableOptions("Installable Options");
  PPDXControl* c = tree.SetupControl(nullptr, Range("*VXTrays"), true);
  tree.CloseInstallableOptions();
  PPDXControl* d = tree.SetupControl(nullptr, Range("*Other"), false);
  tree.OpenInstallableOptions("again");  // created once only
  EXPECT_EQ(c->GetParent(), tree.InstallableRollDown());
  EXPECT_TRUE(d->IsOrphan());
  // The second open neither adds a group nor renames the first one.
  EXPECT_EQ(tree.Groups().TotalCount(), 1u);
  EXPECT_EQ(tree.InstallableRollDown()->DisplayName(), "Installable Options");
}

TEST_F(OptionTreeTest, GroupsFollowDisplayOptions) {
  orlix::OptionTree tree;
  auto* pane = tree.AddGroup(std::make_unique<PPDXScrollPane>("Pane", "Pane", true));
  // The roll-down is released so its parent can be set before the tree takes ownership through a
  // new unique_ptr.
  auto* roll = std::make_unique<PPDXRollDown>("Roll", "Roll", true).release();
  roll->SetParent(pane);
  tree.AddGroup(std::unique_ptr<PPDXRollDown>(roll));
  tree.AddGroup(std::make_unique<PPDXGroup>("Hidden", "H", false));
  struct {
    int options;
    size_t count;
  } cases[] = {{0, 1}, {1, 2}, {2, 1}, {3, 3}};
  for (auto c : cases) {
    orlix::SetDisplayOptions(c.options);
    size_t walked = 0;
    for (PPDXGroup* g = tree.Groups().First(); g; g = tree.Groups().Next()) ++walked;
    EXPECT_EQ(tree.Groups().Count(), c.count) << c.options;
    EXPECT_EQ(walked, c.count) << c.options;
  }
  // With false the lookup matches part of the keyword. After the loop the options are 3, under
  // which all three groups, the hidden one included, are counted.
  EXPECT_EQ(tree.Groups().Find("Hid", false)->Keyword(), std::string("Hidden"));
}

TEST_F(OptionTreeTest, FindAndCreateParentNeedsGroupName) {
  orlix::OptionTree tree;
  // No parent can be made for a keyword until its group name is registered. Once made, the same
  // group comes back on later calls instead of a second one.
  EXPECT_EQ(tree.FindAndCreateParent("NPVXNotes"), nullptr);
  tree.AddGroupName({"NPVXNotes", "Notes ", true});
  tree.AddGroupName({"Unused", "Unused ", false});
  PPDXGroup* g = tree.FindAndCreateParent("NPVXNotes");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(tree.FindAndCreateParent("NPVXNotes"), g);
  // Collecting creates a group for the registered name that was never asked for, giving two in
  // all. A tree built with 0 collects nothing.
  tree.CollectOrphanGroups();
  EXPECT_EQ(tree.Groups().TotalCount(), 2u);
  orlix::OptionTree noOrphans(0);
  noOrphans.AddGroupName({"Unused", "Unused ", false});
  noOrphans.CollectOrphanGroups();
  EXPECT_EQ(noOrphans.Groups().TotalCount(), 0u);
}

TEST_F(OptionTreeTest, ControlCountsBySpecies) {
  orlix::OptionTree tree;
  auto* roll = tree.AddGroup(std::make_unique<PPDXRollDown>("Roll", "Roll", true));
  tree.SetupControl(roll, Range("*A"), false);
  tree.SetupControl(nullptr, Range("*B"), false);          // orphan
  tree.SetupControl(roll, Range("*C", false), false);      // hidden
  tree.SetupControl(nullptr, Range("*D", false), false);   // hidden orphan
  tree.SetupControl(nullptr,
                    std::make_unique<PPDXSpecialOption>("*VXUTF8_Version", "v",
                                                        std::vector<std::string>{}, "7", "", false),
                    false);
  tree.SetupControl(nullptr,
                    std::make_unique<PPDXJobNote>("*Notes1", "n", std::vector<std::string>{}, "",
                                                  nullptr, "ISOLatin1", true, 20, 0, 0),
                    false);
  PPDXControls& controls = tree.Controls();
  struct {
    int options;
    size_t ranges;
  } cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 4}, {7, 0}};
  for (auto c : cases) {
    orlix::SetDisplayOptions(c.options);
    EXPECT_EQ(controls.RangeCount(), c.ranges) << c.options;
  }
  orlix::SetDisplayOptions(0);
  EXPECT_EQ(controls.JobNoteCount(), 1u);       // counted as with options 1
  EXPECT_EQ(controls.SpecialOptionsCount(), 1u);
  EXPECT_EQ(controls.ControlCount(), 2u);      // one range + one job note
  EXPECT_EQ(orlix::DisplayOptions(), 0);       // restored
  EXPECT_EQ(controls.Find("*B"), nullptr);     // orphans hidden under 0
  orlix::SetDisplayOptions(3);
  EXPECT_NE(controls.Find("*B"), nullptr);
  // A false third argument matches part of the keyword, so "UTF8" finds the special option.
  EXPECT_STREQ(controls.Find("UTF8", nullptr, false)->Keyword(), "*VXUTF8_Version");
  // A null keyword gives no match rather than failing.
  EXPECT_EQ(controls.Find(nullptr), nullptr);
}

// Exact lookups go through the keyword index once a list is long enough;
// they must give what a walk in model order gives: the first shown control
// (Find) or the first of the kind (FindX), also when several controls share
// a keyword. Run on a short list (walked) and on a long one (indexed).
TEST_F(OptionTreeTest, ExactLookupsFindTheFirstMatchInModelOrder) {
  for (int padding : {0, 40}) {
    // Tags failures with the padding so the walked run and the indexed run can be told apart.
    SCOPED_TRACE(padding);
    orlix::OptionTree tree;
    auto* roll = tree.AddGroup(std::make_unique<PPDXRollDown>("Roll", "Roll", true));
    for (int i = 0; i < padding; ++i)
      tree.SetupControl(roll, Range(("*Pad" + std::to_string(i)).c_str()), false);
    // Two controls share *A, with the hidden one first, so display filtering and model order pick
    // different ones. *S is likewise shared by a special option and a job note.
    PPDXControl* hidden = tree.SetupControl(roll, Range("*A", false), false);
    PPDXControl* shown = tree.SetupControl(roll, Range("*A"), false);
    PPDXControl* special = tree.SetupControl(
        nullptr, std::make_unique<PPDXSpecialOption>("*S", "s", std::vector<std::string>{}, "1", "", false), false);
    PPDXControl* note = tree.SetupControl(
        nullptr,
        std::make_unique<PPDXJobNote>("*S", "n", std::vector<std::string>{}, "", nullptr, "ISOLatin1", true, 20, 0, 0),
        false);
    PPDXControls& controls = tree.Controls();

    orlix::SetDisplayOptions(0);
    // Under 0 the hidden *A is filtered out, so the shown one is the first match.
    EXPECT_EQ(controls.Find("*A"), shown);
    EXPECT_EQ(controls.Find("A", nullptr, false), shown);  // substring: still a walk
    orlix::SetDisplayOptions(3);
    EXPECT_EQ(controls.Find("*A"), hidden);
    EXPECT_EQ(controls.FindRangeControl("*A"), hidden);  // kinds are not filtered
    EXPECT_EQ(controls.FindSpecialOption("*S"), special);
    EXPECT_EQ(controls.FindJobNote("*S"), note);
    EXPECT_EQ(controls.FindPopup("*S"), nullptr);
    CNTL_TYPE type = kCntlNone;
    // With a type pointer the kind of the match is reported too. The special option wins because
    // it was set up before the job note.
    EXPECT_EQ(controls.Find("*S", &type, true), special);
    EXPECT_EQ(type, kCntlSpecialOption);
    EXPECT_EQ(controls.Find("*Missing"), nullptr);
    // An empty keyword finds nothing in both runs.
    EXPECT_EQ(controls.Find(""), nullptr);
    EXPECT_TRUE(controls.Contains("*A"));
    // Exact matching is case-sensitive.
    EXPECT_FALSE(controls.Contains("*a"));
    EXPECT_FALSE(controls.Contains(""));
    // The per-kind walk passes over the other kinds in model order.
    EXPECT_EQ(controls.FirstJobNote(), note);
    EXPECT_EQ(controls.NextJobNote(), nullptr);
    EXPECT_EQ(controls.FirstSpecialOption(), special);
    EXPECT_FALSE(controls.NoJobNotes());
    EXPECT_TRUE(controls.NoPopups());

    // Emptying must clear the keyword index as well as the list, or the indexed run would still
    // find *A.
    controls.EmptyAll();
    EXPECT_FALSE(controls.Contains("*A"));
    EXPECT_EQ(controls.Find("*A"), nullptr);
    EXPECT_EQ(controls.FirstJobNote(), nullptr);
  }
}

TEST_F(OptionTreeTest, ShortcutsResolveInOrderAndFilterKinds) {
  orlix::SetDisplayOptions(3);
  orlix::OptionTree tree(3, &errors_);
  tree.SetupControl(nullptr, Range("*VXCopies"), false);
  tree.SetupControl(nullptr,
                    std::make_unique<PPDXJobNote>("*Notes1", "n", std::vector<std::string>{}, "",
                                                  nullptr, "ISOLatin1", true, 20, 0, 0),
                    false);
  tree.SetupControl(nullptr,
                    std::make_unique<PPDXBooleanControl>("*VXDuplex", "d",
                                                         std::vector<std::string>{}, true, "", "",
                                                         "", "", false, nullptr),
                    false);
  // Keywords are queued in order, including a duplicate *Notes1 and one keyword that names no
  // control.
  for (const char* k : {"*Notes1", "*VXCopies", "*Missing", "*VXDuplex", "*Notes1"})
    tree.AddShortcutKeyword(k);
  // Resolving keeps the queued order and the duplicate, but drops the range control. The missing
  // keyword is reported as one non-fatal error under its own name.
  tree.ResolveShortcuts();
  PPDXShortcuts& s = tree.Shortcuts();
  EXPECT_EQ(s.Count(), 4u);
  EXPECT_STREQ(s.First()->Keyword(), "*Notes1");
  EXPECT_STREQ(s.Next()->Keyword(), "*VXDuplex");  // the range is skipped
  EXPECT_STREQ(s.Next()->Keyword(), "*Notes1");
  EXPECT_EQ(s.Next(), nullptr);
  // Duplex gives a control, while PageSize gives none because no page-size control was set up.
  EXPECT_NE(s.Duplex(), nullptr);
  EXPECT_EQ(s.PageSize(), nullptr);
  ASSERT_EQ(errors_.list.size(), 1u);
  EXPECT_EQ(errors_.list[0], std::make_tuple(19, std::string("*Missing"), false));
  EXPECT_FALSE(PPDXControl::ValidKeyword("*VX_PROP_WATERMARK"));
  EXPECT_TRUE(PPDXControl::ValidKeyword("*VXDuplex"));
}

TEST_F(OptionTreeTest, ResolveHeirarchyByKeyword) {
  orlix::OptionTree tree;
  auto* page = tree.AddProperty(std::make_unique<PPDXProperty>("Page", "P", true, true, true));
  auto* pane = tree.AddGroup(std::make_unique<PPDXScrollPane>("Pane", "S", true));
  // Parents are named by keyword here and are linked only when ResolveHeirarchy runs.
  pane->SetParentKeyword("Page");
  auto* roll = tree.AddGroup(std::make_unique<PPDXRollDown>("Roll", "R", true));
  roll->SetParentKeyword("Pane");
  auto* lost = tree.AddGroup(std::make_unique<PPDXRollDown>("Lost", "L", true));
  lost->SetParentKeyword("Nowhere");
  PPDXControl* c = tree.SetupControl(nullptr, Range("*A"), false);
  c->SetParentKeyword("Roll");
  // Resolving links the pane under the property as its scroll-down, the roll-down into the pane's
  // roll-downs and the control into the roll-down. A keyword that names nothing leaves the group
  // orphaned and clears its parent keyword.
  tree.ResolveHeirarchy();
  EXPECT_EQ(pane->GetParent(), page);
  EXPECT_EQ(page->GetScrollDown(), pane);
  EXPECT_EQ(roll->GetParent(), pane);
  EXPECT_EQ(pane->RollDowns().TotalCount(), 1u);
  EXPECT_TRUE(lost->IsOrphan());
  EXPECT_EQ(lost->ParentKeyword(), nullptr);
  EXPECT_EQ(c->GetParent(), roll);
}

}  // namespace
