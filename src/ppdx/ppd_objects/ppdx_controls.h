// PPDXControls: non-owning collection of controls with one list per kind,
// per-kind counts that respect the display options, and lookup by keyword.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "ppdx/ppd_objects/keyword_index.h"
#include "ppdx/ppd_objects/ppdx_control.h"

class PPDXPopupControl;
class PPDXBooleanControl;
class PPDXRangeControl;
class PPDXFloatRangeControl;
class PPDXJobNote;
class PPDXSpecialOption;
class PPDXCustomPageSizeControl;

// total, orphans, hidden, hidden orphans
using CountArray = std::array<size_t, 4>;

class PPDXControls {
 public:
  void Add(PPDXControl* control);
  void EmptyAll();

  size_t Count(const CountArray& counts) const;
  size_t PopupCount() const;
  size_t BooleanCount() const;
  size_t RangeCount() const;
  size_t FloatRangeCount() const;
  size_t CustomPageSizeCount() const;
  size_t JobNoteCount() const;
  size_t SpecialOptionsCount() const;
  size_t ControlCount() const;

  bool Empty() const { return all_.empty(); }
  bool NoPopups() const { return None(kCntlPopup); }
  bool NoBooleanControls() const { return None(kCntlBoolean); }
  bool NoRangeControls() const { return None(kCntlRange); }
  bool NoFloatRangeControls() const { return None(kCntlFloatRange); }
  bool NoJobNotes() const { return None(kCntlJobNote); }
  bool NoSpecialOptions() const { return None(kCntlSpecialOption); }

  // Walk every control the current display options show; `type` (optional)
  // receives its kind.
  PPDXControl* First(CNTL_TYPE* type = nullptr);
  PPDXControl* Next(CNTL_TYPE* type = nullptr);
  // First shown control whose keyword equals (exact) or contains `keyword`.
  PPDXControl* Find(const char* keyword, CNTL_TYPE* type, bool exact);
  PPDXControl* Find(const char* keyword, bool exact = true) { return Find(keyword, nullptr, exact); }

  // Per-kind walks, without display filtering.
  PPDXPopupControl* FirstPopupControl();
  PPDXPopupControl* NextPopupControl();
  PPDXBooleanControl* FirstBooleanControl();
  PPDXBooleanControl* NextBooleanControl();
  PPDXRangeControl* FirstRangeControl();
  PPDXRangeControl* NextRangeControl();
  PPDXFloatRangeControl* FirstFloatRangeControl();
  PPDXFloatRangeControl* NextFloatRangeControl();
  PPDXJobNote* FirstJobNote();
  PPDXJobNote* NextJobNote();
  PPDXSpecialOption* FirstSpecialOption();
  PPDXSpecialOption* NextSpecialOption();

  PPDXPopupControl* FindPopup(const char* keyword, bool exact = true) const;
  PPDXBooleanControl* FindBoolean(const char* keyword, bool exact = true) const;
  PPDXRangeControl* FindRangeControl(const char* keyword, bool exact = true) const;
  PPDXFloatRangeControl* FindFloatRangeControl(const char* keyword, bool exact = true) const;
  PPDXJobNote* FindJobNote(const char* keyword, bool exact = true) const;
  PPDXSpecialOption* FindSpecialOption(const char* keyword, bool exact = true) const;
  PPDXCustomPageSizeControl* FindCustomPageSize(const char* keyword, bool exact = true) const;

  // Every control in model order, whatever the display options.
  const std::vector<PPDXControl*>& All() const { return all_; }
  // Whether any control, shown or not, has exactly this keyword.
  bool Contains(std::string_view keyword) const;

 private:
  static constexpr int kKinds = 8;
  bool None(CNTL_TYPE type) const { return counts_[type][0] == 0; }
  PPDXControl* KindNext(CNTL_TYPE type);
  PPDXControl* KindFind(CNTL_TYPE type, const char* keyword, bool exact) const;

  // One list for all kinds: most lists belong to a roll-down and hold a few
  // controls, so a list per kind would cost more to build than the per-kind
  // walks save. Each kind's walk keeps its own place in the list.
  std::vector<PPDXControl*> all_;
  size_t cursor_ = 0;
  std::array<size_t, kKinds> kindCursor_{};
  std::array<CountArray, kKinds> counts_{};
  // Exact lookups: the control with each keyword (the key views its
  // keyword), or null when several controls share it and a walk in model
  // order decides; so a large model is not walked for every lookup. Built
  // once a lookup meets a list of kIndexFrom controls: a model has a list
  // per roll-down too, mostly short, where a walk costs less than the index
  // holds.
  static constexpr size_t kIndexFrom = 32;
  bool Indexed() const;
  void IndexAdd(PPDXControl* control) const;
  mutable bool indexed_ = false;
  mutable KeywordIndex<PPDXControl> byKeyword_;
};
