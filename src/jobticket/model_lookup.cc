/*
 * Answers the job output's lookups into a model's option tree. Each function first reaches the
 * tree's controls through the model, and a null model or keyword returns an empty answer without
 * calling into the tree. The typed finders hand off to the controls' own Find methods, passing
 * true as their second argument. FindModelControl instead scans the whole list with Equals. The
 * only state is the shared empty vector returned for a null model.
 */
#include "jobticket/model_lookup.h"

#include "ppdx/option_tree.h"
#include "ppdx/ppd_objects/controls/ppdx_custom_page_size_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_special_option.h"
#include "ppdx/kav_ppd.h"

namespace orlix {
namespace {

// Null only when the model is null, which is the one case every caller below tests for before
// using the result.
PPDXControls* Controls(KAVPPD* model) { return model != nullptr ? &model->Tree().Controls() : nullptr; }

}  // namespace

const std::vector<PPDXControl*>& ModelControls(KAVPPD* model) {
  // Function-local static, so the reference returned for a null model stays valid after the call;
  // a local temporary would dangle.
  static const std::vector<PPDXControl*> kNone;
  PPDXControls* controls = Controls(model);
  return controls != nullptr ? controls->All() : kNone;
}

PPDXControl* FindModelControl(KAVPPD* model, const char* keyword) {
  if (keyword == nullptr) return nullptr;
  // Linear scan in model order, so with duplicate keywords the first match wins; a null model
  // gives the empty list and so null.
  for (PPDXControl* control : ModelControls(model)) {
    if (control->Equals(keyword)) return control;
  }
  return nullptr;
}

PPDXPopupControl* FindModelPopup(KAVPPD* model, const char* keyword) {
  PPDXControls* controls = Controls(model);
  return controls != nullptr && keyword != nullptr ? controls->FindPopup(keyword, true) : nullptr;
}

PPDXJobNote* FindModelJobNote(KAVPPD* model, const char* keyword) {
  PPDXControls* controls = Controls(model);
  return controls != nullptr && keyword != nullptr ? controls->FindJobNote(keyword, true) : nullptr;
}

PPDXRangeControl* FindModelRange(KAVPPD* model, const char* keyword) {
  PPDXControls* controls = Controls(model);
  return controls != nullptr && keyword != nullptr ? controls->FindRangeControl(keyword, true) : nullptr;
}

PPDXCustomPageSizeControl* FindModelCustomPageSize(KAVPPD* model, const char* keyword) {
  PPDXControls* controls = Controls(model);
  return controls != nullptr && keyword != nullptr ? controls->FindCustomPageSize(keyword, true) : nullptr;
}

const char* SpecialOptionValue(KAVPPD* model, const char* keyword) {
  PPDXControls* controls = Controls(model);
  if (controls == nullptr || keyword == nullptr) return nullptr;
  // A missing option gives null here; otherwise whatever GetValue returns is passed through
  // unchanged.
  PPDXSpecialOption* option = controls->FindSpecialOption(keyword, true);
  return option != nullptr ? option->GetValue() : nullptr;
}

std::optional<std::string> CurrentValueUTF8(PPDXControl* control) {
  if (control == nullptr) return std::nullopt;
  // Only the null check is added; the value, or its absence, comes straight from the control.
  return control->CopyCurrentControlValueString();
}

}  // namespace orlix
