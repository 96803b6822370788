/*
 * Plain-function accessors over the option model. Each one forwards to the object's own method and
 * turns a null argument into a neutral answer: null, 0, false, or true for the "empty" and "no …"
 * queries. Kind tests use dynamic_cast. Iteration state lives in the collections themselves, so a
 * First/Next pair and any Find on the same collection share one cursor.
 */
#include "ppdx/ppdx_accessors.h"

#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_float_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/ppd_objects/ppdx_group.h"
#include "ppdx/ppd_objects/ppdx_groups.h"
#include "ppdx/ppd_objects/ppdx_shortcuts.h"

namespace {
// A null `record` is allowed. At the end of the items the record is reset to an empty one, and the
// result says whether an item existed.
bool Fill(const _PopupItem* item, PopupItemRecord* record) {
  if (record) *record = item ? PopupItemRecord{item->keywordCString(), item->displayName()} : PopupItemRecord{};
  return item != nullptr;
}
}  // namespace

// Restarts the list's cursor; Next then continues from there.
PPDXGroup* FirstGroup(PPDXGroups* groups) { return groups ? groups->First() : nullptr; }

PPDXGroup* NextGroup(PPDXGroups* groups) { return groups ? groups->Next() : nullptr; }

PPDXGroup* FindGroup(PPDXGroups* groups, const char* keyword, bool exact) { return groups ? groups->Find(keyword, exact) : nullptr; }

// Uses the filtered Count, so a list whose groups are all hidden under the current options reads
// as empty even when TotalCount is not zero.
bool IsGrouPointerListEmpty(PPDXGroups* groups) { return groups ? groups->Count() == 0 : true; }

size_t GroupCount(PPDXGroups* groups) { return groups ? groups->Count() : 0; }

// dynamic_cast of a null pointer yields null, so a null group, or any group that is not a
// roll-down, gives null.
PPDXControls* GetRollDownControlList(PPDXGroup* group) {
  if (auto* r = dynamic_cast<PPDXRollDown*>(group)) return &r->Controls();
  return nullptr;
}

// True only for roll-downs and their subclasses; a plain group or a scroll pane gives false.
bool IsRollDown(PPDXGroup* group) { return group ? dynamic_cast<PPDXRollDown*>(group) != nullptr : false; }

// Null for a null group or any group that is not a scroll pane.
PPDXGroups* GetScrollPaneRollDowns(PPDXGroup* group) {
  if (auto* s = dynamic_cast<PPDXScrollPane*>(group)) return &s->RollDowns();
  return nullptr;
}

bool IsScrollPane(PPDXGroup* group) { return group ? dynamic_cast<PPDXScrollPane*>(group) != nullptr : false; }

// Pages are returned in the order added, with no display filter.
PPDXProperty* FirstProperty(PPDXProperties* pages) { return pages ? pages->First() : nullptr; }

PPDXProperty* NextProperty(PPDXProperties* pages) { return pages ? pages->Next() : nullptr; }

PPDXProperty* FindProperty(PPDXProperties* pages, const char* keyword, bool exact) { return pages ? pages->Find(keyword, exact) : nullptr; }

// Empty when there is no list or the list holds no pages.
bool IsPropertyListEmpty(PPDXProperties* pages) { return pages ? pages->Count() == 0 : true; }

size_t PropertyCount(PPDXProperties* pages) { return pages ? pages->Count() : 0; }

// False for a null page, so a missing page is treated as not shown.
bool ShowPropInPrintProp(PPDXProperty* page) { return page ? page->ShowInPrintProp() : false; }

bool ShowPropInApp(PPDXProperty* page) { return page ? page->ShowInApp() : false; }

// A page may legitimately have no scroll pane, which also gives null.
PPDXScrollPane* GetPropertyScrollDown(PPDXProperty* page) { return page ? page->GetScrollDown() : nullptr; }

// True only when the element's dynamic type is a property page.
bool IsPropertyPage(PPDXElement* element) { return element ? dynamic_cast<PPDXProperty*>(element) != nullptr : false; }

const char* Keyword(PPDXElement* element) { return element ? element->Keyword() : nullptr; }

const char* UserName(PPDXElement* element) { return element ? element->UserName() : nullptr; }

bool IsVisible(PPDXElement* element) { return element ? element->IsVisible() : false; }

bool IsOrphan(PPDXElement* element) { return element ? element->IsOrphan() : false; }

PPDXElement* GetParent(PPDXElement* element) { return element ? element->GetParent() : nullptr; }

// Both elements must be non-null; otherwise the answer is false without any comparison.
bool EqualsElement(PPDXElement* element, PPDXElement* other) { return element && other ? element->Equals(*other) : false; }

bool EqualsKeyWord(PPDXElement* element, const char* keyword) { return element ? element->Equals(keyword) : false; }

// The flag iteration below keeps its position inside the control, so FirstControlFlag must come
// before NextControlFlag.
size_t GetControlFlagCount(PPDXControl* control) { return control ? control->ControlFlagCount() : 0; }

const char* GetFirstControlFlag(PPDXControl* control) { return control ? control->FirstControlFlag() : nullptr; }

const char* GetNextControlFlag(PPDXControl* control) { return control ? control->NextControlFlag() : nullptr; }

bool IsCommandControl(PPDXControl* control) { return control ? control->IsCommand() : false; }

bool IsSpoolerControl(PPDXControl* control) { return control ? control->IsSpooler() : false; }

bool IsNoOrlixDriverUIControl(PPDXControl* control) { return control ? control->IsNoOrlixDriverUI() : false; }

bool IsSetupControl(PPDXControl* control) { return control ? control->IsSetup() : false; }

bool IsMacQJNControl(PPDXControl* control) { return control ? control->IsMacQJN() : false; }

bool IsMacImgShiftControl(PPDXControl* control) { return control ? control->IsMacImgShift() : false; }

// Returns 0 for a null control without touching `buffer`.
size_t GetPostScript(PPDXControl* control, std::string* buffer) { return control ? control->PostScript(buffer) : 0; }

// Each count is 0 for a null list.
size_t GetControlCount(PPDXControls* controls) { return controls ? controls->ControlCount() : 0; }

size_t GetPopupCount(PPDXControls* controls) { return controls ? controls->PopupCount() : 0; }

size_t GetBooleanCount(PPDXControls* controls) { return controls ? controls->BooleanCount() : 0; }

size_t GetRangeCount(PPDXControls* controls) { return controls ? controls->RangeCount() : 0; }

size_t GetFloatRangeCount(PPDXControls* controls) { return controls ? controls->FloatRangeCount() : 0; }

size_t GetJobnoteCount(PPDXControls* controls) { return controls ? controls->JobNoteCount() : 0; }

// `type` is passed through as it is, so its meaning is the list's own Find's.
PPDXControl* Find(PPDXControls* controls, const char* keyword, CNTL_TYPE* type, bool exact) { return controls ? controls->Find(keyword, type, exact) : nullptr; }

// First and Next share the list's cursor; a First on another kind restarts it.
PPDXControl* GetFirst(PPDXControls* controls, CNTL_TYPE* type) { return controls ? controls->First(type) : nullptr; }

PPDXControl* GetNext(PPDXControls* controls, CNTL_TYPE* type) { return controls ? controls->Next(type) : nullptr; }

// The per-kind First/Next pairs also use the list's own iteration state, so interleaving them may
// disturb each other.
PPDXPopupControl* GetFirstPopupControl(PPDXControls* controls) { return controls ? controls->FirstPopupControl() : nullptr; }

PPDXPopupControl* GetNextPopupControl(PPDXControls* controls) { return controls ? controls->NextPopupControl() : nullptr; }

PPDXPopupControl* GetFindPopup(PPDXControls* controls, const char* keyword, bool exact) { return controls ? controls->FindPopup(keyword, exact) : nullptr; }

PPDXBooleanControl* GetFirstBooleanControl(PPDXControls* controls) { return controls ? controls->FirstBooleanControl() : nullptr; }

PPDXBooleanControl* GetNextBooleanControl(PPDXControls* controls) { return controls ? controls->NextBooleanControl() : nullptr; }

PPDXBooleanControl* GetFindBoolean(PPDXControls* controls, const char* keyword, bool exact) { return controls ? controls->FindBoolean(keyword, exact) : nullptr; }

PPDXRangeControl* GetFirstRangeControl(PPDXControls* controls) { return controls ? controls->FirstRangeControl() : nullptr; }

PPDXRangeControl* GetNextRangeControl(PPDXControls* controls) { return controls ? controls->NextRangeControl() : nullptr; }

PPDXRangeControl* GetFindRangeControl(PPDXControls* controls, const char* keyword, bool exact) { return controls ? controls->FindRangeControl(keyword, exact) : nullptr; }

PPDXFloatRangeControl* GetFirstFloatRangeControl(PPDXControls* controls) { return controls ? controls->FirstFloatRangeControl() : nullptr; }

PPDXFloatRangeControl* GetNextFloatRangeControl(PPDXControls* controls) { return controls ? controls->NextFloatRangeControl() : nullptr; }

PPDXFloatRangeControl* GetFindFloatRangeControl(PPDXControls* controls, const char* keyword, bool exact) { return controls ? controls->FindFloatRangeControl(keyword, exact) : nullptr; }

PPDXJobNote* GetFirstJobNote(PPDXControls* controls) { return controls ? controls->FirstJobNote() : nullptr; }

PPDXJobNote* GetNextJobNote(PPDXControls* controls) { return controls ? controls->NextJobNote() : nullptr; }

PPDXJobNote* GetFindJobNote(PPDXControls* controls, const char* keyword, bool exact) { return controls ? controls->FindJobNote(keyword, exact) : nullptr; }

// A null list counts as empty, and the "no …" queries below likewise give true.
bool GetEmpty(PPDXControls* controls) { return controls ? controls->Empty() : true; }

bool GetNoPopups(PPDXControls* controls) { return controls ? controls->NoPopups() : true; }

bool GetNoBooleanControls(PPDXControls* controls) { return controls ? controls->NoBooleanControls() : true; }

bool GetNoRangeControls(PPDXControls* controls) { return controls ? controls->NoRangeControls() : true; }

bool GetNoFloatRangeControls(PPDXControls* controls) { return controls ? controls->NoFloatRangeControls() : true; }

bool GetNoJobNotes(PPDXControls* controls) { return controls ? controls->NoJobNotes() : true; }

bool CanSelectMultipleItems(PPDXPopupControl* popup) { return popup ? popup->CanSelectMultipleItems() : false; }

// Null both for a null popup and when the popup reports no default.
const char* GetDefaultKeyword(PPDXPopupControl* popup) { return popup ? popup->GetDefaultKeyword() : nullptr; }

const char* GetKeywordLocalName(PPDXPopupControl* popup, const char* option) { return popup ? popup->GetKeywordLocalName(option) : nullptr; }

// Returns 0 for a null popup and leaves `buffer` unchanged.
size_t GetKeywordPSData(PPDXPopupControl* popup, const char* option, std::string* buffer) { return popup ? popup->GetKeywordPSData(option, buffer) : 0; }

bool IsKeywordSelected(PPDXPopupControl* popup, const char* option) { return popup ? popup->IsKeywordSelected(option) : false; }

// False for a null popup, and otherwise whatever the popup reports.
bool SetKeywordSelect(PPDXPopupControl* popup, const char* option, bool select) { return popup ? popup->SetKeywordSelect(option, select) : false; }

size_t PopupItemCount(PPDXPopupControl* popup) { return popup ? popup->ItemCount() : 0; }

// FirstItem restarts the popup's item cursor and NextItem advances it. Both give false at the end,
// with the record reset to empty.
bool FirstItem(PPDXPopupControl* popup, PopupItemRecord* record) { return popup ? Fill(popup->FirstItem(), record) : false; }

bool NextItem(PPDXPopupControl* popup, PopupItemRecord* record) { return popup ? Fill(popup->NextItem(), record) : false; }

size_t PopupPostScript(PPDXPopupControl* popup, std::string* buffer) { return popup ? popup->PostScript(buffer) : 0; }

// A null popup gives 0, which cannot be told apart from a popup whose value is 0.
int GetPopupValue(PPDXPopupControl* popup) { return popup ? popup->GetValue() : 0; }

int GetPopupDefaultValue(PPDXPopupControl* popup) { return popup ? popup->DefaultValue() : 0; }

// A null boolean control reads as false.
bool IsTrue(PPDXBooleanControl* control) { return control ? control->IsTrue() : false; }

size_t BooleanPostScript(PPDXBooleanControl* control, std::string* buffer) { return control ? control->PostScript(buffer) : 0; }

const char* TrueDisplayText(PPDXBooleanControl* control) { return control ? control->TrueDisplayText() : nullptr; }

const char* FalseDisplayText(PPDXBooleanControl* control) { return control ? control->FalseDisplayText() : nullptr; }

bool DefaultState(PPDXBooleanControl* control) { return control ? control->DefaultState() : false; }

// Each range query gives 0 for a null control, so a missing control looks like a range of 0 to 0.
int64_t GetRangeValue(PPDXRangeControl* control) { return control ? control->GetValue() : 0; }

int64_t GetRangeMinimum(PPDXRangeControl* control) { return control ? control->MinVal() : 0; }

int64_t GetRangeMaximum(PPDXRangeControl* control) { return control ? control->MaxVal() : 0; }

int64_t GetRangeIncrement(PPDXRangeControl* control) { return control ? control->Increment() : 0; }

int64_t GetRangeDefaultVal(PPDXRangeControl* control) { return control ? control->DefaultValue() : 0; }

size_t RangePostScript(PPDXRangeControl* control, std::string* buffer) { return control ? control->PostScript(buffer) : 0; }

// Counts every resolved shortcut, including kinds First/Next skip, so FirstShortcut can return
// null while this reports the list as not empty.
bool IsShortcutsListEmpty(PPDXShortcuts* shortcuts) { return shortcuts ? shortcuts->Count() == 0 : true; }

size_t GetShortcutCount(PPDXShortcuts* shortcuts) { return shortcuts ? shortcuts->Count() : 0; }

// Each of these searches by a fixed keyword through Find, so it resets the shortcut cursor. It
// gives null when that control is absent or is not a popup, job note or boolean.
PPDXControl* GetPageSizeShortcut(PPDXShortcuts* shortcuts) { return shortcuts ? shortcuts->PageSize() : nullptr; }

PPDXControl* GetInputSlotShortcut(PPDXShortcuts* shortcuts) { return shortcuts ? shortcuts->InputSlot() : nullptr; }

PPDXControl* GetDuplexShortcut(PPDXShortcuts* shortcuts) { return shortcuts ? shortcuts->Duplex() : nullptr; }

PPDXControl* GetOrientationShortcut(PPDXShortcuts* shortcuts) { return shortcuts ? shortcuts->Orientation() : nullptr; }

// Null for every list, since the shortcut has nothing to look up.
PPDXControl* GetChromataShortcut(PPDXShortcuts* shortcuts) { return shortcuts ? shortcuts->Chromata() : nullptr; }

PPDXControl* GetMediaSourceShortcut(PPDXShortcuts* shortcuts) { return shortcuts ? shortcuts->MediaSource() : nullptr; }

// Exact matches use strcmp; otherwise the first kept control whose keyword contains `keyword` is
// returned.
PPDXControl* FindShortcut(PPDXShortcuts* shortcuts, const char* keyword, bool exact) { return shortcuts ? shortcuts->Find(keyword, exact) : nullptr; }

PPDXControl* FirstShortcut(PPDXShortcuts* shortcuts) { return shortcuts ? shortcuts->First() : nullptr; }

PPDXControl* NextShortcut(PPDXShortcuts* shortcuts) { return shortcuts ? shortcuts->Next() : nullptr; }

// A null `pane` is stored as it is, which detaches the page from its scroll pane.
void SetPropertyScrollDown(PPDXProperty* page, PPDXScrollPane* pane) {
  if (page) page->SetScrollDown(pane);
}
// The keyword goes to the check as it is, with no null test made here.
bool IsValidControlKeyword(const char* keyword) { return PPDXControl::ValidKeyword(keyword); }
// Each setter below does nothing for a null control.
void ResetControlToDefault(PPDXControl* control) {
  if (control) control->ResetToDefaultValue();
}
void SetPopupValue(PPDXPopupControl* popup, int index) {
  if (popup) popup->SetValue(index);
}
void SetValue(PPDXBooleanControl* control, bool value) {
  if (control) control->SetValue(value);
}
void SetRangeValue(PPDXRangeControl* control, int64_t value) {
  if (control) control->SetValue(value);
}
