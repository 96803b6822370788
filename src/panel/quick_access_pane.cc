// The quick-access pane as the view draws it: the customize pane's controls
// (one per shortcut, with the constraint and lock state of every popup item
// and check box) as plain view data.
#include "customize/customize_pane_controller.h"
#include "panel/orlix_features_pde.h"
#include "panel/panel_state.h"
#include "panel/panel_view.h"
#include "panel/pde_bundle.h"
#include "panel/pde_data.h"
#include "panel/ui_panel.h"
#include "ppdx/ppd_objects/ppdx_control.h"

namespace orlix {

namespace {

// Turns the customize pane controller's controls into the plain data the view draws.
// BuildQuickAccessPane first builds a controller on the data's model with the hide and lock rules
// from PanelRulesOf. ShowShortcuts then gives it the tree's shortcuts and the current panel's
// custom paper and lays out its controls. QuickAccessPaneFrom copies each control the controller
// holds at that moment, so it must run after ShowShortcuts.
QuickAccessKind KindOf(PaneControlKind kind) {
  switch (kind) {
    case PaneControlKind::kJobNote: return QuickAccessKind::kJobNote;
    case PaneControlKind::kPopup: return QuickAccessKind::kPopup;
    case PaneControlKind::kCheckBox: break;
  }
  // Check boxes fall through to the check-box kind, and so does any value the switch does not
  // list.
  return QuickAccessKind::kCheckBox;
}

}  // namespace

QuickAccessPane QuickAccessPaneFrom(const CustomizePaneController& controller) {
  QuickAccessPane pane;
  for (const PaneControl& pc : controller.Controls()) {
    QuickAccessControl qc;
    qc.tag = pc.tag;
    qc.kind = KindOf(pc.kind);
    qc.keyword = pc.keyword;
    // A pane control without a PPD control behind it gets an empty display name.
    qc.display_name = pc.control ? pc.control->DisplayName() : std::string();
    qc.icon_path = pc.iconPath;
    qc.enabled = pc.enabled;
    qc.text = pc.text;
    qc.secure = pc.secure;
    qc.items = pc.items;
    qc.item_enabled = pc.itemEnabled;
    qc.selected = pc.selected;
    qc.checked = pc.checked;
    pane.controls.push_back(std::move(qc));
  }
  return pane;
}

PanelRules PanelRulesOf(PDEData& data) {
  PanelRules rules;
  // Both rules capture data by reference, so the returned rules must not be called after that
  // PDEData is gone.
  rules.hides = [&data](const char* keyword) { return data.dmtHides(keyword); };
  rules.locks = [&data](const char* keyword) { return data.dmtLocks(keyword); };
  return rules;
}

void ShowShortcuts(CustomizePaneController& controller, const PPDTree& tree) {
  std::vector<QuickAccessEntry> shortcuts;
  for (const auto& s : tree.shortcuts) shortcuts.push_back({s.name, s.keyword});
  controller.SetShortcuts(std::move(shortcuts));
  OrlixFeaturesPDE* panel = PanelState().current;
  // Without a current features panel the paper counts as not custom and its name is empty.
  controller.SetCustomPaper(panel && panel->isCustomPageSize(), panel ? panel->customPapername() : std::string());
  controller.drawControlsInTree();
}

QuickAccessPane BuildQuickAccessPane(PDEData& data, const PPDTree& tree) {
  CustomizePaneController controller(data.model(), PanelRulesOf(data));
  ShowShortcuts(controller, tree);
  return QuickAccessPaneFrom(controller);
}

}  // namespace orlix
