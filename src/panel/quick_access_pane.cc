// The quick-access pane as the view draws it: one control per shortcut,
// with the constraint and lock state of every popup item and check box.
#include <cstring>

#include "panel/orlix_features_pde.h"
#include "panel/panel_state.h"
#include "panel/panel_view.h"
#include "panel/pde_data.h"
#include "panel/ui_panel.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"

namespace orlix {

QuickAccessPane BuildQuickAccessPane(PDEData& data, const PPDTree& tree) {
  QuickAccessPane pane;
  KAVPPD* model = data.model();
  PPDXControls* controls = model ? model->GetControls() : nullptr;
  if (!controls) return pane;
  OrlixFeaturesPDE* panel = PanelState().current;
  for (std::size_t i = 0; i < tree.shortcuts.size(); ++i) {
    const std::string& keyword = tree.shortcuts[i].keyword;
    PPDXControl* control = controls->Find(keyword.c_str(), true);
    if (!control) continue;
    QuickAccessControl qc;
    qc.tag = static_cast<int>(i);
    qc.keyword = keyword;
    qc.display_name = control->DisplayName();
    const bool locked = data.dmtLocks(keyword.c_str());
    if (auto* note = dynamic_cast<PPDXJobNote*>(control)) {
      qc.kind = QuickAccessKind::kJobNote;
      qc.text = note->CopyNotes();
      qc.secure = note->IsPassword();
    } else if (auto* popup = dynamic_cast<PPDXPopupControl*>(control)) {
      qc.kind = QuickAccessKind::kPopup;
      qc.selected = popup->GetValue() - 1;
      for (const auto& item : popup->Items())
        qc.items.push_back(item->title());
      if (keyword == "*PageSize") {
        if (panel && panel->isCustomPageSize() && !panel->customPapername().empty()) {
          auto it = std::find(qc.items.begin(), qc.items.end(), panel->customPapername());
          if (it == qc.items.end()) it = qc.items.insert(qc.items.end(), panel->customPapername());
          qc.selected = static_cast<int>(it - qc.items.begin());
        }
        qc.enabled = false;
      }
      qc.item_enabled.assign(qc.items.size(), true);
      for (std::size_t k = 0; k < popup->Items().size(); ++k) {
        if (static_cast<int>(k) == qc.selected) continue;
        bool constrained = model->IsKVConstrained(keyword.c_str(), popup->Items()[k]->keywordCString());
        if (constrained || locked) {
          qc.item_enabled[k] = false;
          if (locked) qc.enabled = false;
        }
      }
    } else if (auto* box = dynamic_cast<PPDXBooleanControl*>(control)) {
      qc.kind = QuickAccessKind::kCheckBox;
      qc.checked = box->IsTrue();
      qc.enabled = !model->IsKVConstrained(keyword.c_str(), qc.checked ? "False" : "True");
    } else {
      continue;
    }
    pane.controls.push_back(std::move(qc));
  }
  return pane;
}

}  // namespace orlix
