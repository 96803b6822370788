// The flat, null-safe function layer through which the panel reads and sets
// the option model. Each function forwards to one member operation; a null
// argument gives the fallback named beside it (null, false, 0 or nothing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ppdx/ppd_objects/ppdx_control.h"

class PPDXBooleanControl;
class PPDXControls;
class PPDXElement;
class PPDXGroup;
class PPDXGroups;
class PPDXPopupControl;
class PPDXProperties;
class PPDXProperty;
class PPDXRangeControl;
class PPDXFloatRangeControl;
class PPDXJobNote;
class PPDXScrollPane;
class PPDXShortcuts;

// --- Elements, groups and pages (null / false / 0) ---
PPDXGroup* FirstGroup(PPDXGroups* groups);
PPDXGroup* NextGroup(PPDXGroups* groups);
PPDXGroup* FindGroup(PPDXGroups* groups, const char* keyword, bool exact);
bool IsGrouPointerListEmpty(PPDXGroups* groups);  // true for null
size_t GroupCount(PPDXGroups* groups);
// A roll-down group carries a list of controls and a scroll-pane group carries further groups, so
// the panel checks IsRollDown or IsScrollPane to decide which of these two getters to call.
PPDXControls* GetRollDownControlList(PPDXGroup* group);  // null unless a roll-down
bool IsRollDown(PPDXGroup* group);
PPDXGroups* GetScrollPaneRollDowns(PPDXGroup* group);  // null unless a scroll pane
bool IsScrollPane(PPDXGroup* group);
PPDXProperty* FirstProperty(PPDXProperties* pages);
PPDXProperty* NextProperty(PPDXProperties* pages);
PPDXProperty* FindProperty(PPDXProperties* pages, const char* keyword, bool exact);
bool IsPropertyListEmpty(PPDXProperties* pages);  // true for null
size_t PropertyCount(PPDXProperties* pages);
bool ShowPropInPrintProp(PPDXProperty* page);
bool ShowPropInApp(PPDXProperty* page);
PPDXScrollPane* GetPropertyScrollDown(PPDXProperty* page);
void SetPropertyScrollDown(PPDXProperty* page, PPDXScrollPane* pane);
bool IsPropertyPage(PPDXElement* element);
const char* Keyword(PPDXElement* element);
const char* UserName(PPDXElement* element);
bool IsVisible(PPDXElement* element);
bool IsOrphan(PPDXElement* element);  // false for null
PPDXElement* GetParent(PPDXElement* element);
bool EqualsElement(PPDXElement* element, PPDXElement* other);
bool EqualsKeyWord(PPDXElement* element, const char* keyword);

// --- Controls ---
size_t GetControlFlagCount(PPDXControl* control);
// The flag walk's position is not a parameter, so it is kept outside the caller; start each walk
// with GetFirstControlFlag and then call GetNextControlFlag until it returns null, with
// GetControlFlagCount giving the total up front.
const char* GetFirstControlFlag(PPDXControl* control);
const char* GetNextControlFlag(PPDXControl* control);
bool IsCommandControl(PPDXControl* control);
bool IsSpoolerControl(PPDXControl* control);
bool IsNoOrlixDriverUIControl(PPDXControl* control);
bool IsSetupControl(PPDXControl* control);
bool IsMacQJNControl(PPDXControl* control);
bool IsMacImgShiftControl(PPDXControl* control);
// Appends the control's feature code to `buffer` (when not null); its length.
size_t GetPostScript(PPDXControl* control, std::string* buffer);
bool IsValidControlKeyword(const char* keyword);
void ResetControlToDefault(PPDXControl* control);

// --- The controls collection ---
size_t GetControlCount(PPDXControls* controls);
size_t GetPopupCount(PPDXControls* controls);
size_t GetBooleanCount(PPDXControls* controls);
size_t GetRangeCount(PPDXControls* controls);
size_t GetFloatRangeCount(PPDXControls* controls);
size_t GetJobnoteCount(PPDXControls* controls);
// The exact flag lets the caller choose whether the keyword must match exactly; the same flag
// appears on every Find accessor in this layer.
PPDXControl* Find(PPDXControls* controls, const char* keyword, CNTL_TYPE* type, bool exact);
PPDXControl* GetFirst(PPDXControls* controls, CNTL_TYPE* type);
PPDXControl* GetNext(PPDXControls* controls, CNTL_TYPE* type);
PPDXPopupControl* GetFirstPopupControl(PPDXControls* controls);
PPDXPopupControl* GetNextPopupControl(PPDXControls* controls);
PPDXPopupControl* GetFindPopup(PPDXControls* controls, const char* keyword, bool exact);
PPDXBooleanControl* GetFirstBooleanControl(PPDXControls* controls);
PPDXBooleanControl* GetNextBooleanControl(PPDXControls* controls);
PPDXBooleanControl* GetFindBoolean(PPDXControls* controls, const char* keyword, bool exact);
PPDXRangeControl* GetFirstRangeControl(PPDXControls* controls);
PPDXRangeControl* GetNextRangeControl(PPDXControls* controls);
PPDXRangeControl* GetFindRangeControl(PPDXControls* controls, const char* keyword, bool exact);
PPDXFloatRangeControl* GetFirstFloatRangeControl(PPDXControls* controls);
PPDXFloatRangeControl* GetNextFloatRangeControl(PPDXControls* controls);
PPDXFloatRangeControl* GetFindFloatRangeControl(PPDXControls* controls, const char* keyword,
                                                bool exact);
PPDXJobNote* GetFirstJobNote(PPDXControls* controls);
PPDXJobNote* GetNextJobNote(PPDXControls* controls);
PPDXJobNote* GetFindJobNote(PPDXControls* controls, const char* keyword, bool exact);
// Each No... test covers one kind of control, so GetEmpty can be true while GetControlCount is
// used for the same check on the whole collection.
bool GetEmpty(PPDXControls* controls);  // true for null, like the rest of the No... tests
bool GetNoPopups(PPDXControls* controls);
bool GetNoBooleanControls(PPDXControls* controls);
bool GetNoRangeControls(PPDXControls* controls);
bool GetNoFloatRangeControls(PPDXControls* controls);
bool GetNoJobNotes(PPDXControls* controls);

// --- Popups ---
// One choice as the panel lists it.
struct PopupItemRecord {
  const char* keyword = nullptr;
  const char* displayName = nullptr;
};
// When this is false, the panel should treat IsKeywordSelected and SetKeywordSelect as choosing
// one item; the select flag of SetKeywordSelect is what lets a multi-select popup clear an item.
bool CanSelectMultipleItems(PPDXPopupControl* popup);
const char* GetDefaultKeyword(PPDXPopupControl* popup);
// Popup choices are addressed by keyword here, from GetDefaultKeyword through GetKeywordPSData,
// while GetPopupValue, SetPopupValue and GetPopupDefaultValue address them by an int; the panel
// may use either form.
const char* GetKeywordLocalName(PPDXPopupControl* popup, const char* option);
size_t GetKeywordPSData(PPDXPopupControl* popup, const char* option, std::string* buffer);
bool IsKeywordSelected(PPDXPopupControl* popup, const char* option);
// The bool result tells whether the change was made; a null popup gives false, so a caller cannot
// tell a null popup from a refused change.
bool SetKeywordSelect(PPDXPopupControl* popup, const char* option, bool select);
size_t PopupItemCount(PPDXPopupControl* popup);
// Items are walked with FirstItem and then NextItem, each filling the caller's record; a false
// result ends the walk, and PopupItemCount gives the total beforehand.
bool FirstItem(PPDXPopupControl* popup, PopupItemRecord* record);
bool NextItem(PPDXPopupControl* popup, PopupItemRecord* record);
size_t PopupPostScript(PPDXPopupControl* popup, std::string* buffer);
int GetPopupValue(PPDXPopupControl* popup);
void SetPopupValue(PPDXPopupControl* popup, int index);
int GetPopupDefaultValue(PPDXPopupControl* popup);

// --- Booleans and ranges ---
bool IsTrue(PPDXBooleanControl* control);
void SetValue(PPDXBooleanControl* control, bool value);
size_t BooleanPostScript(PPDXBooleanControl* control, std::string* buffer);
const char* TrueDisplayText(PPDXBooleanControl* control);
const char* FalseDisplayText(PPDXBooleanControl* control);
bool DefaultState(PPDXBooleanControl* control);
// Range values are 64-bit signed integers; with a null control each getter here gives 0, so a null
// control reads as a range from 0 to 0.
int64_t GetRangeValue(PPDXRangeControl* control);
void SetRangeValue(PPDXRangeControl* control, int64_t value);
int64_t GetRangeMinimum(PPDXRangeControl* control);
int64_t GetRangeMaximum(PPDXRangeControl* control);
int64_t GetRangeIncrement(PPDXRangeControl* control);
int64_t GetRangeDefaultVal(PPDXRangeControl* control);
size_t RangePostScript(PPDXRangeControl* control, std::string* buffer);

// --- Shortcuts ---
bool IsShortcutsListEmpty(PPDXShortcuts* shortcuts);  // true for null
size_t GetShortcutCount(PPDXShortcuts* shortcuts);
PPDXControl* GetPageSizeShortcut(PPDXShortcuts* shortcuts);
PPDXControl* GetInputSlotShortcut(PPDXShortcuts* shortcuts);
PPDXControl* GetDuplexShortcut(PPDXShortcuts* shortcuts);
PPDXControl* GetOrientationShortcut(PPDXShortcuts* shortcuts);
PPDXControl* GetChromataShortcut(PPDXShortcuts* shortcuts);
PPDXControl* GetMediaSourceShortcut(PPDXShortcuts* shortcuts);
PPDXControl* FindShortcut(PPDXShortcuts* shortcuts, const char* keyword, bool exact);
// Like the other walks, the position lives outside the caller: FirstShortcut starts it, and
// NextShortcut returns null once the shortcuts run out.
PPDXControl* FirstShortcut(PPDXShortcuts* shortcuts);
PPDXControl* NextShortcut(PPDXShortcuts* shortcuts);
