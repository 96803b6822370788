// The flat accessor layer: every function takes null and answers its fallback,
// and forwards to the model otherwise.
#include <gtest/gtest.h>

#include <string>

#include "ppd_test_support.h"
#include "ppdx/option_tree.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/ppdx_accessors.h"

namespace {

// Each accessor is called with null and its result is compared with the fallback: null pointer,
// zero, false, or true for the emptiness queries such as IsGrouPointerListEmpty and GetNoPopups.
// The results go into one table, so every case runs and each failure is reported by name.
TEST(AccessorsTest, NullGivesTheFallback) {
  // One buffer serves every accessor that takes an output string. Only the GetPostScript case also
  // checks that nothing was written to it; the later cases check just the returned length.
  std::string buffer;
  // The record and the control type exist only as out-parameter targets; their contents are never
  // checked afterwards.
  PopupItemRecord record{"x", "y"};
  CNTL_TYPE type = kCntlPopup;
  // The name travels with each result because the calls have already run when the table is built.
  // Only the loop below turns a false result into a reported failure.
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {
      {"FirstGroup", FirstGroup(nullptr) == nullptr},
      {"NextGroup", NextGroup(nullptr) == nullptr},
      {"FindGroup", FindGroup(nullptr, "a", true) == nullptr},
      {"IsGrouPointerListEmpty", IsGrouPointerListEmpty(nullptr)},
      {"GroupCount", GroupCount(nullptr) == 0},
      {"GetRollDownControlList", GetRollDownControlList(nullptr) == nullptr},
      {"IsRollDown", !IsRollDown(nullptr)},
      {"GetScrollPaneRollDowns", GetScrollPaneRollDowns(nullptr) == nullptr},
      {"IsScrollPane", !IsScrollPane(nullptr)},
      {"FirstProperty", FirstProperty(nullptr) == nullptr},
      {"NextProperty", NextProperty(nullptr) == nullptr},
      {"FindProperty", FindProperty(nullptr, "a", true) == nullptr},
      {"IsPropertyListEmpty", IsPropertyListEmpty(nullptr)},
      {"PropertyCount", PropertyCount(nullptr) == 0},
      {"ShowPropInPrintProp", !ShowPropInPrintProp(nullptr)},
      {"ShowPropInApp", !ShowPropInApp(nullptr)},
      {"GetPropertyScrollDown", GetPropertyScrollDown(nullptr) == nullptr},
      {"IsPropertyPage", !IsPropertyPage(nullptr)},
      {"Keyword", Keyword(nullptr) == nullptr},
      {"UserName", UserName(nullptr) == nullptr},
      {"IsVisible", !IsVisible(nullptr)},
      {"IsOrphan", !IsOrphan(nullptr)},
      {"GetParent", GetParent(nullptr) == nullptr},
      {"EqualsElement", !EqualsElement(nullptr, nullptr)},
      {"EqualsKeyWord", !EqualsKeyWord(nullptr, "a")},
      {"GetControlFlagCount", GetControlFlagCount(nullptr) == 0},
      {"GetFirstControlFlag", GetFirstControlFlag(nullptr) == nullptr},
      {"GetNextControlFlag", GetNextControlFlag(nullptr) == nullptr},
      {"IsCommandControl", !IsCommandControl(nullptr)},
      {"IsSpoolerControl", !IsSpoolerControl(nullptr)},
      {"IsNoOrlixDriverUIControl", !IsNoOrlixDriverUIControl(nullptr)},
      {"IsSetupControl", !IsSetupControl(nullptr)},
      {"IsMacQJNControl", !IsMacQJNControl(nullptr)},
      {"IsMacImgShiftControl", !IsMacImgShiftControl(nullptr)},
      {"GetPostScript", GetPostScript(nullptr, &buffer) == 0 && buffer.empty()},
      {"IsValidControlKeyword", !IsValidControlKeyword(nullptr)},
      {"GetControlCount", GetControlCount(nullptr) == 0},
      {"GetPopupCount", GetPopupCount(nullptr) == 0},
      {"GetBooleanCount", GetBooleanCount(nullptr) == 0},
      {"GetRangeCount", GetRangeCount(nullptr) == 0},
      {"GetFloatRangeCount", GetFloatRangeCount(nullptr) == 0},
      {"GetJobnoteCount", GetJobnoteCount(nullptr) == 0},
      {"Find", Find(nullptr, "a", &type, true) == nullptr},
      {"GetFirst", GetFirst(nullptr, &type) == nullptr},
      {"GetNext", GetNext(nullptr, &type) == nullptr},
      {"GetFirstPopupControl", GetFirstPopupControl(nullptr) == nullptr},
      {"GetNextPopupControl", GetNextPopupControl(nullptr) == nullptr},
      {"GetFindPopup", GetFindPopup(nullptr, "a", true) == nullptr},
      {"GetFirstBooleanControl", GetFirstBooleanControl(nullptr) == nullptr},
      {"GetNextBooleanControl", GetNextBooleanControl(nullptr) == nullptr},
      {"GetFindBoolean", GetFindBoolean(nullptr, "a", true) == nullptr},
      {"GetFirstRangeControl", GetFirstRangeControl(nullptr) == nullptr},
      {"GetNextRangeControl", GetNextRangeControl(nullptr) == nullptr},
      {"GetFindRangeControl", GetFindRangeControl(nullptr, "a", true) == nullptr},
      {"GetFirstFloatRangeControl", GetFirstFloatRangeControl(nullptr) == nullptr},
      {"GetNextFloatRangeControl", GetNextFloatRangeControl(nullptr) == nullptr},
      {"GetFindFloatRangeControl", GetFindFloatRangeControl(nullptr, "a", true) == nullptr},
      {"GetFirstJobNote", GetFirstJobNote(nullptr) == nullptr},
      {"GetNextJobNote", GetNextJobNote(nullptr) == nullptr},
      {"GetFindJobNote", GetFindJobNote(nullptr, "a", true) == nullptr},
      {"GetEmpty", GetEmpty(nullptr)},
      {"GetNoPopups", GetNoPopups(nullptr)},
      {"GetNoBooleanControls", GetNoBooleanControls(nullptr)},
      {"GetNoRangeControls", GetNoRangeControls(nullptr)},
      {"GetNoFloatRangeControls", GetNoFloatRangeControls(nullptr)},
      {"GetNoJobNotes", GetNoJobNotes(nullptr)},
      {"CanSelectMultipleItems", !CanSelectMultipleItems(nullptr)},
      {"GetDefaultKeyword", GetDefaultKeyword(nullptr) == nullptr},
      {"GetKeywordLocalName", GetKeywordLocalName(nullptr, "a") == nullptr},
      {"GetKeywordPSData", GetKeywordPSData(nullptr, "a", &buffer) == 0},
      {"IsKeywordSelected", !IsKeywordSelected(nullptr, "a")},
      {"SetKeywordSelect", !SetKeywordSelect(nullptr, "a", true)},
      {"PopupItemCount", PopupItemCount(nullptr) == 0},
      {"FirstItem", !FirstItem(nullptr, &record)},
      {"NextItem", !NextItem(nullptr, &record)},
      {"PopupPostScript", PopupPostScript(nullptr, &buffer) == 0},
      {"GetPopupValue", GetPopupValue(nullptr) == 0},
      {"GetPopupDefaultValue", GetPopupDefaultValue(nullptr) == 0},
      {"IsTrue", !IsTrue(nullptr)},
      {"BooleanPostScript", BooleanPostScript(nullptr, &buffer) == 0},
      {"TrueDisplayText", TrueDisplayText(nullptr) == nullptr},
      {"FalseDisplayText", FalseDisplayText(nullptr) == nullptr},
      {"DefaultState", !DefaultState(nullptr)},
      {"GetRangeValue", GetRangeValue(nullptr) == 0},
      {"GetRangeMinimum", GetRangeMinimum(nullptr) == 0},
      {"GetRangeMaximum", GetRangeMaximum(nullptr) == 0},
      {"GetRangeIncrement", GetRangeIncrement(nullptr) == 0},
      {"GetRangeDefaultVal", GetRangeDefaultVal(nullptr) == 0},
      {"RangePostScript", RangePostScript(nullptr, &buffer) == 0},
      {"IsShortcutsListEmpty", IsShortcutsListEmpty(nullptr)},
      {"GetShortcutCount", GetShortcutCount(nullptr) == 0},
      {"GetPageSizeShortcut", GetPageSizeShortcut(nullptr) == nullptr},
      {"GetInputSlotShortcut", GetInputSlotShortcut(nullptr) == nullptr},
      {"GetDuplexShortcut", GetDuplexShortcut(nullptr) == nullptr},
      {"GetOrientationShortcut", GetOrientationShortcut(nullptr) == nullptr},
      {"GetChromataShortcut", GetChromataShortcut(nullptr) == nullptr},
      {"GetMediaSourceShortcut", GetMediaSourceShortcut(nullptr) == nullptr},
      {"FindShortcut", FindShortcut(nullptr, "a", true) == nullptr},
      {"FirstShortcut", FirstShortcut(nullptr) == nullptr},
      {"NextShortcut", NextShortcut(nullptr) == nullptr},
  };
  // The streamed name tells which accessor broke its fallback, since every case shares this one
  // expectation.
  for (const Case& c : cases) EXPECT_TRUE(c.ok) << c.name;
  // Setters with null change nothing and do not crash.
  SetPropertyScrollDown(nullptr, nullptr);
  // These calls return nothing to compare, so reaching the end of the test is the check.
  ResetControlToDefault(nullptr);
  SetPopupValue(nullptr, 1);
  // The cast picks the boolean-control overload of SetValue, so it is that overload that gets the
  // null.
  SetValue(static_cast<PPDXBooleanControl*>(nullptr), true);
  SetRangeValue(nullptr, 1);
}

// The fixture adds nothing to PPDTest; it lets the model test use the shared setup from the test
// support.
class AccessorsModelTest : public orlix::testing::PPDTest {};

// The sample PPD is loaded and the flat accessors are used on real controls. Items, parent group,
// shortcuts, feature code and counts must agree with the model.
TEST_F(AccessorsModelTest, ForwardToTheModel) {
  // Options is called on the class rather than on one model, so it is set before the model is
  // built. It is set back to 0 at the end so that later tests start from 0.
  KAVPPD::Options(3);
  // The constructor gets the same level 3 that Options was given.
  KAVPPD ppd(std::string(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd"), 3, nullptr);
  PPDXControls* controls = ppd.GetControls();
  // Keywords are looked up with their leading asterisk, exactly as they appear in the PPD.
  PPDXPopupControl* duplex = GetFindPopup(controls, "*VXDuplex", true);
  ASSERT_NE(duplex, nullptr);
  PopupItemRecord record;
  // FirstItem fills both halves of the record: the choice keyword ("None") and its display text
  // ("Off").
  ASSERT_TRUE(FirstItem(duplex, &record));
  EXPECT_STREQ(record.keyword, "None");
  EXPECT_STREQ(record.displayName, "Off");
  // GetParent returns a general element. The cast to PPDXGroup lets IsRollDown confirm that the
  // duplex popup sits in a roll-down group.
  EXPECT_TRUE(IsRollDown(static_cast<PPDXGroup*>(GetParent(duplex))));
  // Pointers are compared, so the shortcut list must hand back the same control object that the
  // controls lookup finds.
  EXPECT_EQ(GetDuplexShortcut(ppd.GetShortcuts()), duplex);
  EXPECT_EQ(GetPageSizeShortcut(ppd.GetShortcuts()), GetFindPopup(controls, "*PageSize", true));
  // Popup values count from 1, so 2 selects the second choice, whose keyword DuplexNoTumble
  // appears in the block below.
  SetPopupValue(duplex, 2);
  std::string code;
  // The returned length must equal the bytes appended to the empty string.
  size_t length = GetPostScript(duplex, &code);
  EXPECT_EQ(length, code.size());
  // The block header carries the control keyword and the selected choice keyword. The blank line
  // and the two-space indent come from that choice's code in the sample.
  EXPECT_EQ(code,
            "%%BeginFeature: *VXDuplex DuplexNoTumble\n\n  <</Duplex true /Tumble false>> "
            "setpagedevice\n%%EndFeature\n");
  // The range control's code has a <*VXCopies> placeholder, so the value set next appears both in
  // the header and in the injected body.
  PPDXRangeControl* copies = GetFindRangeControl(controls, "*VXCopies", true);
  SetRangeValue(copies, 3);
  // The string still holds the duplex block, so it is cleared before the range block is written.
  code.clear();
  RangePostScript(copies, &code);
  EXPECT_EQ(code,
            "%%BeginFeature: *VXCopies 3\n<</NumCopies 3>> setpagedevice\n%%EndFeature\n");
  // The sample defines 14 popup controls.
  EXPECT_EQ(GetPopupCount(controls), 14u);
  // Puts the class-wide option back to 0 for the tests that follow.
  KAVPPD::Options(0);
}

}  // namespace
