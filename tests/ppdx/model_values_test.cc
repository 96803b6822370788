// Value access by keyword and constraint questions on the option model.
#include <gtest/gtest.h>

#include <memory>

#include "constraints/ui_constraints.h"
#include "ppdx/model_options.h"
#include "ppdx/option_tree.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/text_converter.h"

namespace {

// Builds popup items in the given order, each using the same string as its keyword and its display
// text.
PopupItemList Items(std::initializer_list<const char*> keywords) {
  PopupItemList items;
  for (const char* k : keywords) items.push_back(_PopupItem::Make(k, k, ""));
  return items;
}

class ModelValuesTest : public ::testing::Test {
 protected:
  // Display options are process-wide, so the old value is saved here and put back in TearDown, and
  // every test in this fixture runs under 3. The store is attached before any control is added, so
  // popups and constraint questions share it.
  void SetUp() override {
    saved_ = orlix::DisplayOptions();
    orlix::SetDisplayOptions(3);
    tree_.SetUIConstraints(&store_);
  }
  void TearDown() override { orlix::SetDisplayOptions(saved_); }

  // Each choice is registered in the store before the control is placed, so constraint rules can
  // name it. A null group with false places the control without a parent and reports nothing. The
  // cast relies on SetupControl returning the popup it was given.
  PPDXPopupControl* AddPopup(const char* keyword, std::initializer_list<const char*> choices,
                             const char* def) {
    auto p = std::make_unique<PPDXPopupControl>(keyword, keyword, std::vector<std::string>{}, true,
                                                false, false, Items(choices), def, &store_);
    for (const char* c : choices) store_.KVSInsert(keyword, c);
    return static_cast<PPDXPopupControl*>(tree_.SetupControl(nullptr, std::move(p), false));
  }

  int saved_ = 0;
  // Declared before tree_, so it is destroyed after the tree that points at it.
  UIConstraints store_;
  orlix::OptionTree tree_;
};

TEST_F(ModelValuesTest, ControlsReportChoicesToTheStore) {
  AddPopup("*VXDuplex", {"None", "Long"}, "None");
  AddPopup("*MediaType", {"Plain", "Transparency"}, "Plain");
  // A rule added to the store has no effect until Resolve runs. A choice is reported constrained
  // only once the other side of the rule is the current value.
  store_.Add("*VXDuplex", "Long", "*MediaType", "Transparency", false);
  store_.Resolve();
  EXPECT_FALSE(tree_.IsKVConstrained("*VXDuplex", "Long"));
  tree_.SetValueForKey("*MediaType", "Transparency");
  EXPECT_TRUE(tree_.IsKVConstrained("*VXDuplex", "Long"));
  // A choice the popup does not list is not reported constrained.
  EXPECT_FALSE(tree_.IsKVConstrained("*VXDuplex", "Unknown"));
}

TEST_F(ModelValuesTest, SameAsPageSizeIsAskedAsThePageSize) {
  // The page size defaults to A4 and the print size to SameAsPageSize. So the rule on print size
  // A4 already applies through the page size before anything is set.
  AddPopup("*PageSize", {"Letter", "A4"}, "A4");
  PPDXPopupControl* print = AddPopup("*VXPrintSize", {"SameAsPageSize", "A4", "A3"}, "SameAsPageSize");
  AddPopup("*VXStaple", {"None", "Corner"}, "None");
  store_.Add("*VXPrintSize", "A4", "*VXStaple", "Corner", false);
  store_.Add("*VXStaple", "Corner", "*PageSize", "A4", false);
  store_.Resolve();
  // The print size follows the page size A4, so stapling collides.
  EXPECT_TRUE(tree_.IsKVConstrained("*VXStaple", "Corner"));
  EXPECT_STREQ(print->CurrentItem()->keywordCString(), "SameAsPageSize");
  // Asking for SameAsPageSize asks for the current page size.
  tree_.SetValueForKey("*VXStaple", "Corner");
  // Moving the print size to A3 leaves the page size at A4 with stapling on. The tracked choice
  // therefore collides while A3 itself does not.
  tree_.SetValueForKey("*VXPrintSize", "A3");
  EXPECT_TRUE(tree_.IsKVConstrained("*VXPrintSize", "SameAsPageSize"));
  EXPECT_FALSE(tree_.IsKVConstrained("*VXPrintSize", "A3"));
}

TEST_F(ModelValuesTest, CopyAndSetAllValues) {
  AddPopup("*PageSize", {"Letter", "A4"}, "Letter");
  tree_.SetupControl(nullptr,
                     std::make_unique<PPDXRangeControl>("*VXCopies", "c", std::vector<std::string>{},
                                                        "", 1, 99, 1, 1, true),
                     false);
  auto installable = std::make_unique<PPDXPopupControl>(
      "*VXTrays", "t", std::vector<std::string>{}, true, false, true, Items({"One", "Two"}), "One",
      &store_);
  tree_.SetupControl(nullptr, std::move(installable), false);
  // Values come back as strings keyed by keyword, including the range's number. The map is then
  // edited and written back whole.
  auto values = tree_.CopyAllValues();
  EXPECT_EQ(values["*PageSize"], "Letter");
  EXPECT_EQ(values["*VXCopies"], "1");
  values["*PageSize"] = "A4";
  values["*VXCopies"] = "12";
  values["*VXTrays"] = "Two";
  tree_.SetAllValues(values);
  EXPECT_EQ(*tree_.CopyValueForKey("*PageSize"), "A4");
  EXPECT_EQ(*tree_.CopyValueForKey("*VXCopies"), "12");
  EXPECT_EQ(*tree_.CopyValueForKey("*VXTrays"), "One");  // installable options are kept
  // An unknown keyword and a null keyword both give an empty result rather than a value.
  EXPECT_FALSE(tree_.CopyValueForKey("*Nothing"));
  EXPECT_FALSE(tree_.CopyValueForKey(nullptr));
}

TEST_F(ModelValuesTest, PopupsFromServerData) {
  TextConverter converter("ISOLatin1", "English");
  // Without a text converter no popup is created.
  EXPECT_EQ(tree_.PPDCreatePopupMenu("NPColor", "*VXOutProfile", "Profile", Items({"P1"}), "P1",
                                     nullptr),
            nullptr);
  PPDXPopupControl* p = tree_.PPDCreatePopupMenu("NPColor", "*VXOutProfile", "Profile",
                                                 Items({"P1", "P2"}), "P2", &converter);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p->CopyCurrentControlValueString(), "P2");
  // Reconciling a known keyword succeeds and leaves P2 current, even though the new list's default
  // is P3. An unknown keyword fails.
  EXPECT_TRUE(tree_.PPDReconcilePopupMenu("*VXOutProfile", "Profile", Items({"P2", "P3"}), "P3"));
  EXPECT_EQ(*p->CopyCurrentControlValueString(), "P2");
  EXPECT_FALSE(tree_.PPDReconcilePopupMenu("*Nothing", "x", Items({"a"}), "a"));
}

}  // namespace
