/*
 * Keeps non-owning pointers to controls in one list in the order they were added, with per-kind
 * tallies and an optional keyword index that Add maintains. Counts combine each kind's tallies of
 * total, orphan, hidden and hidden-orphan controls according to the global display options,
 * matching what PPDXElement::OkayToDisplay shows. First/Next filter by those options, while the
 * per-kind walks and finds ignore them. Each walk keeps its place in a member cursor, so only one
 * walk of a kind runs at a time. Exact lookups use the index once the list reaches kIndexFrom
 * controls and fall back to a walk for shared keywords.
 */
#include "ppdx/ppd_objects/ppdx_controls.h"

#include <cstring>

#include "ppdx/model_options.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_custom_page_size_control.h"
#include "ppdx/ppd_objects/controls/ppdx_float_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_special_option.h"

namespace {
// exact compares whole keywords; otherwise keyword may appear anywhere in the control's keyword,
// so "Duplex" matches both "*Duplex" and "*DuplexTumble". Null on either side never matches.
bool KeywordMatches(const PPDXControl* c, const char* keyword, bool exact) {
  const char* k = c->Keyword();
  if (!k || !keyword) return false;
  return exact ? !std::strcmp(k, keyword) : std::strstr(k, keyword) != nullptr;
}
}  // namespace

namespace {
// Most lists belong to a roll-down and hold a few controls. The smallest
// block the allocator hands out holds three pointers anyway, so a list
// starts with room for three rather than growing from one.
void Append(std::vector<PPDXControl*>& list, PPDXControl* control) {
  if (list.capacity() == 0) list.reserve(3);
  list.push_back(control);
}
}  // namespace

// Null is ignored. The control is listed and indexed whatever its type, but only types 1 to 7 are
// tallied. Orphan and hidden state is taken now, so a later SetParent or SetVisible does not
// change the counts.
void PPDXControls::Add(PPDXControl* control) {
  if (!control) return;
  Append(all_, control);
  if (indexed_) IndexAdd(control);
  CNTL_TYPE t = control->Type();
  if (t <= kCntlNone || t >= kKinds) return;
  CountArray& c = counts_[t];
  ++c[0];
  bool orphan = control->IsOrphan();
  bool hidden = !control->IsVisible();
  if (orphan) ++c[1];
  if (hidden) ++c[2];
  if (orphan && hidden) ++c[3];
}

void PPDXControls::IndexAdd(PPDXControl* control) const {
  // Controls without a keyword are not indexed; KeywordMatches never matches them either.
  if (control->Keyword()) {
    // The key views the control's own keyword string, so the control must outlive the index. A
    // second control with the same keyword turns the entry null rather than removing it: Contains
    // still knows the keyword, and exact lookups fall back to a walk in list order.
    auto [value, added] = byKeyword_.TryEmplace(control->KeywordView(), control);
    if (!added) *value = nullptr;  // shared keyword: lookups walk
  }
}

bool PPDXControls::Indexed() const {
  // Built lazily from const lookups, which is why indexed_ and byKeyword_ are mutable. After that,
  // Add keeps it current, and only EmptyAll turns it off.
  if (!indexed_ && all_.size() >= kIndexFrom) {
    indexed_ = true;
    byKeyword_.Reserve(all_.size());
    for (PPDXControl* c : all_) IndexAdd(c);
  }
  return indexed_;
}

bool PPDXControls::Contains(std::string_view keyword) const {
  // A shared keyword, whose entry is null, still counts as contained.
  if (Indexed()) return byKeyword_.Contains(keyword);
  for (PPDXControl* c : all_) {
    if (c->Keyword() && c->KeywordView() == keyword) return true;
  }
  return false;
}

// Forgets the controls without deleting them and resets every cursor, tally and the index.
void PPDXControls::EmptyAll() {
  all_.clear();
  byKeyword_.Clear();
  indexed_ = false;
  cursor_ = 0;
  kindCursor_ = {};
  counts_ = {};
}

size_t PPDXControls::Count(const CountArray& c) const {
  switch (orlix::DisplayOptions()) {
    // Inclusion-exclusion for visible controls that have a parent: with 10 total, 3 orphans, 4
    // hidden and 1 hidden orphan, 10 - 3 - 4 + 1 = 4 are shown.
    case 0: return c[0] - c[1] - c[2] + c[3];
    // Options 1 to 3 show visible, parented or all controls; any other value counts nothing.
    case 1: return c[0] - c[2];
    case 2: return c[0] - c[1];
    case 3: return c[0];
    default: return 0;
  }
}

size_t PPDXControls::PopupCount() const { return Count(counts_[kCntlPopup]); }
size_t PPDXControls::BooleanCount() const { return Count(counts_[kCntlBoolean]); }
size_t PPDXControls::RangeCount() const { return Count(counts_[kCntlRange]); }
size_t PPDXControls::FloatRangeCount() const { return Count(counts_[kCntlFloatRange]); }
size_t PPDXControls::CustomPageSizeCount() const { return Count(counts_[kCntlCustomPageSize]); }

size_t PPDXControls::JobNoteCount() const {
  // Count reads the global option, so while options is alive job notes are counted as under option
  // 1, visible ones only, whatever the panel's setting.
  orlix::ScopedDisplayOptions options(1);
  return Count(counts_[kCntlJobNote]);
}

size_t PPDXControls::SpecialOptionsCount() const {
  // Under option 3, every special option counts, hidden or orphaned.
  orlix::ScopedDisplayOptions options(3);
  return Count(counts_[kCntlSpecialOption]);
}

// Special options are left out of this total.
size_t PPDXControls::ControlCount() const {
  return PopupCount() + BooleanCount() + RangeCount() + FloatRangeCount() + JobNoteCount() +
         CustomPageSizeCount();
}

PPDXControl* PPDXControls::First(CNTL_TYPE* type) {
  cursor_ = 0;
  return Next(type);
}

// Reads the display options once per call. Controls that fail OkayToDisplay are skipped and
// consumed, and at the end type is set to kCntlNone.
PPDXControl* PPDXControls::Next(CNTL_TYPE* type) {
  int options = orlix::DisplayOptions();
  while (cursor_ < all_.size()) {
    PPDXControl* c = all_[cursor_++];
    if (c->OkayToDisplay(options)) {
      if (type) *type = c->Type();
      return c;
    }
  }
  if (type) *type = kCntlNone;
  return nullptr;
}

PPDXControl* PPDXControls::Find(const char* keyword, CNTL_TYPE* type, bool exact) {
  // type is cleared first so every failure path reports kCntlNone.
  if (type) *type = kCntlNone;
  if (!keyword) return nullptr;
  // Walks by index so that a search does not disturb a caller's First/Next.
  // An exact search only looks at the controls with that keyword.
  int options = orlix::DisplayOptions();
  // A unique indexed keyword answers directly, subject to the display filter. A null entry means
  // several controls share the keyword, and the walk below returns the first shown one in list
  // order.
  if (exact && Indexed()) {
    PPDXControl* const* listed = byKeyword_.Lookup(keyword);
    if (!listed) return nullptr;
    if (PPDXControl* c = *listed) {
      if (!c->OkayToDisplay(options)) return nullptr;
      if (type) *type = c->Type();
      return c;
    }
  }
  // Non-exact searches, short lists and shared keywords all take this walk.
  for (PPDXControl* c : all_) {
    if (c->OkayToDisplay(options) && KeywordMatches(c, keyword, exact)) {
      if (type) *type = c->Type();
      return c;
    }
  }
  return nullptr;
}

PPDXControl* PPDXControls::KindNext(CNTL_TYPE type) {
  // cur is a reference into kindCursor_, so advancing it here is what lets each Next call resume;
  // type must be below kKinds.
  size_t& cur = kindCursor_[type];
  while (cur < all_.size()) {
    PPDXControl* c = all_[cur++];
    if (c->Type() == type) return c;
  }
  return nullptr;
}

// Like Find without the display filter. A unique indexed keyword of another kind gives null. For a
// shared keyword, the walk returns the first control of the requested kind, which need not be the
// first with that keyword.
PPDXControl* PPDXControls::KindFind(CNTL_TYPE type, const char* keyword, bool exact) const {
  if (!keyword) return nullptr;
  if (exact && Indexed()) {
    PPDXControl* const* listed = byKeyword_.Lookup(keyword);
    if (!listed) return nullptr;
    if (PPDXControl* c = *listed) return c->Type() == type ? c : nullptr;
  }
  for (PPDXControl* c : all_)
    if (c->Type() == type && KeywordMatches(c, keyword, exact)) return c;
  return nullptr;
}

PPDXPopupControl* PPDXControls::FirstPopupControl() {
  kindCursor_[kCntlPopup] = 0;
  return NextPopupControl();
}
PPDXPopupControl* PPDXControls::NextPopupControl() {
  // The static_cast relies on every control listed as kCntlPopup being a PPDXPopupControl; the
  // same holds for each kind below.
  return static_cast<PPDXPopupControl*>(KindNext(kCntlPopup));
}
PPDXBooleanControl* PPDXControls::FirstBooleanControl() {
  kindCursor_[kCntlBoolean] = 0;
  return NextBooleanControl();
}
PPDXBooleanControl* PPDXControls::NextBooleanControl() {
  return static_cast<PPDXBooleanControl*>(KindNext(kCntlBoolean));
}
PPDXRangeControl* PPDXControls::FirstRangeControl() {
  kindCursor_[kCntlRange] = 0;
  return NextRangeControl();
}
PPDXRangeControl* PPDXControls::NextRangeControl() {
  return static_cast<PPDXRangeControl*>(KindNext(kCntlRange));
}
PPDXFloatRangeControl* PPDXControls::FirstFloatRangeControl() {
  kindCursor_[kCntlFloatRange] = 0;
  return NextFloatRangeControl();
}
PPDXFloatRangeControl* PPDXControls::NextFloatRangeControl() {
  return static_cast<PPDXFloatRangeControl*>(KindNext(kCntlFloatRange));
}
PPDXJobNote* PPDXControls::FirstJobNote() {
  orlix::ScopedDisplayOptions options(1);
  kindCursor_[kCntlJobNote] = 0;
  return static_cast<PPDXJobNote*>(KindNext(kCntlJobNote));
}
PPDXJobNote* PPDXControls::NextJobNote() {
  orlix::ScopedDisplayOptions options(1);
  return static_cast<PPDXJobNote*>(KindNext(kCntlJobNote));
}
PPDXSpecialOption* PPDXControls::FirstSpecialOption() {
  // Special options are hidden; from here on the panel sees hidden elements.
  orlix::SetDisplayOptions(1);
  kindCursor_[kCntlSpecialOption] = 0;
  return NextSpecialOption();
}
PPDXSpecialOption* PPDXControls::NextSpecialOption() {
  return static_cast<PPDXSpecialOption*>(KindNext(kCntlSpecialOption));
}

// These finds do not filter by display options and move no walk's cursor.
PPDXPopupControl* PPDXControls::FindPopup(const char* keyword, bool exact) const {
  return static_cast<PPDXPopupControl*>(KindFind(kCntlPopup, keyword, exact));
}
PPDXBooleanControl* PPDXControls::FindBoolean(const char* keyword, bool exact) const {
  return static_cast<PPDXBooleanControl*>(KindFind(kCntlBoolean, keyword, exact));
}
PPDXRangeControl* PPDXControls::FindRangeControl(const char* keyword, bool exact) const {
  return static_cast<PPDXRangeControl*>(KindFind(kCntlRange, keyword, exact));
}
PPDXFloatRangeControl* PPDXControls::FindFloatRangeControl(const char* keyword, bool exact) const {
  return static_cast<PPDXFloatRangeControl*>(KindFind(kCntlFloatRange, keyword, exact));
}
PPDXJobNote* PPDXControls::FindJobNote(const char* keyword, bool exact) const {
  return static_cast<PPDXJobNote*>(KindFind(kCntlJobNote, keyword, exact));
}
PPDXSpecialOption* PPDXControls::FindSpecialOption(const char* keyword, bool exact) const {
  return static_cast<PPDXSpecialOption*>(KindFind(kCntlSpecialOption, keyword, exact));
}
PPDXCustomPageSizeControl* PPDXControls::FindCustomPageSize(const char* keyword, bool exact) const {
  return static_cast<PPDXCustomPageSizeControl*>(KindFind(kCntlCustomPageSize, keyword, exact));
}
