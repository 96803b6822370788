// OrlixFeaturesPDE: what the user does in the panel, the quick-access pane,
// the customization dialog and the address dialog; the compact layout.
#include <cstring>

#include "customize/customize_pane_controller.h"
#include "host/host.h"
#include "panel/bonjour_module_controller.h"
#include "panel/orlix_features_pde.h"
#include "panel/panel_state.h"
#include "panel/pde_data.h"
#include "panel/ui_panel.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/ppd_objects/ppdx_shortcuts.h"

void OrlixFeaturesPDE::OnFullPropertiesClicked() {
  // Every handler installs EventHost as the current host for its own scope before it acts.
  orlix::ScopedCurrentHost installed(EventHost());
  launchFullProperties();
}

void OrlixFeaturesPDE::OnDefaultsClicked() {
  orlix::ScopedCurrentHost installed(EventHost());
  DefaultsButton();
}

// The pane's actions go to the customize pane, which changes the model; the
// view then gets the pane as it stands.
void OrlixFeaturesPDE::OnShortcutPopupChosen(int tag, int index) {
  orlix::ScopedCurrentHost installed(EventHost());
  // The user pane is shown again only when the customize pane reports that the choice changed
  // something.
  if (ui_panel_ && ui_panel_->customizePane().PopupSelected(tag, index)) ui_panel_->ShowUserPane();
}

void OrlixFeaturesPDE::OnShortcutCheckBoxClicked(int tag, bool checked) {
  orlix::ScopedCurrentHost installed(EventHost());
  if (ui_panel_ && ui_panel_->customizePane().CheckBoxToggled(tag, checked)) ui_panel_->ShowUserPane();
}

std::string OrlixFeaturesPDE::OnShortcutTextChanged(int tag, const std::string& text) {
  orlix::ScopedCurrentHost installed(EventHost());
  if (!ui_panel_) return text;
  // Returns the text the field should show. Without a panel, the typed text comes back unchanged.
  return ui_panel_->customizePane().TextChanged(tag, text);
}

void OrlixFeaturesPDE::OnConfigureAddressClicked() {
  orlix::ScopedCurrentHost installed(EventHost());
  if (address_dialog_) address_dialog_->configureButtonClicked();
}

void OrlixFeaturesPDE::OnAddressOKClicked() {
  orlix::ScopedCurrentHost installed(EventHost());
  if (address_dialog_) address_dialog_->OKClicked();
}

void OrlixFeaturesPDE::OnAddressCancelClicked() {
  orlix::ScopedCurrentHost installed(EventHost());
  if (address_dialog_) address_dialog_->clickedCancel();
}

void OrlixFeaturesPDE::OnAddressBidiClicked(bool checked) {
  orlix::ScopedCurrentHost installed(EventHost());
  if (!address_dialog_ || !view_) return;
  // The view's checkbox is set before the dialog's handler runs.
  view_->SetAddressBidiChecked(checked);
  address_dialog_->BIDICheckBoxClicked();
}

void OrlixFeaturesPDE::OnBrowseColumnClicked(orlix::BrowseColumn column) {
  orlix::ScopedCurrentHost installed(EventHost());
  if (address_dialog_) address_dialog_->SortBy(column);
}

void OrlixFeaturesPDE::OnCustomizeQuickAccessClicked() {
  orlix::ScopedCurrentHost installed(EventHost());
  if (!view_ || !data_ || !model_ || !ui_panel_) return;
  // Builds the dialog's three lists. Available controls are grouped by tree group, leaving out
  // those dmtHides hides and any group left empty. The current shortcuts become the chosen list,
  // and the model's own shortcut controls become the defaults.
  orlix::CustomizationDialogData dialog;
  const orlix::PPDTree& tree = ui_panel_->Tree();
  for (const auto& group : tree.groups) {
    orlix::ShortcutGroupChoice choice{group.name, {}};
    for (const auto& control : group.controls)
      if (!data_->dmtHides(control.keyword.c_str())) choice.controls.push_back({control.keyword, control.name});
    if (!choice.controls.empty()) dialog.available.push_back(std::move(choice));
  }
  // Holds the shortcut keywords as they were before the dialog opened.
  customization_saved_.clear();
  for (const auto& s : tree.shortcuts) {
    dialog.chosen.push_back({s.keyword, s.name});
    customization_saved_.push_back(s.keyword);
  }
  if (PPDXShortcuts* own = model_->GetShortcuts())
    for (PPDXControl* c : own->All())
      if (data_->MayBeShortcut(c) && c->Keyword()) dialog.defaults.push_back({c->Keyword(), c->DisplayName()});
  view_->SetCustomizationData(dialog);
  // The flag is true while RunModal runs; OnCustomizationOK and OnCustomizationCancel clear it as
  // well.
  customization_open_ = true;
  view_->RunModal(orlix::PanelWindow::kCustomizationDialog);
  customization_open_ = false;
}

void OrlixFeaturesPDE::OnCustomizationOK(const std::vector<std::string>& keywords) {
  orlix::ScopedCurrentHost installed(EventHost());
  if (!data_ || !model_ || !ui_panel_) return;
  orlix::PPDTree& tree = ui_panel_->Tree();
  // Keywords not found in the tree are skipped. If none remain, the shortcuts fall back to the
  // model's own shortcut controls, the same list offered as defaults.
  tree.shortcuts.clear();
  for (const std::string& keyword : keywords)
    if (const orlix::PPDTreeControlNode* node = tree.FindControl(keyword)) tree.AddShortcut(node->keyword, node->name);
  if (tree.shortcuts.empty())
    if (PPDXShortcuts* own = model_->GetShortcuts())
      for (PPDXControl* c : own->All())
        if (data_->MayBeShortcut(c) && c->Keyword()) tree.AddShortcut(c->Keyword(), c->DisplayName());
  // The new shortcuts are stored for the queue before the pane is redrawn.
  data_->SetPPDShortcuts(tree);
  ui_panel_->DrawUserPane();
  customization_open_ = false;
  if (view_) view_->EndModal(orlix::PanelWindow::kCustomizationDialog);
}

void OrlixFeaturesPDE::OnCustomizationCancel() {
  orlix::ScopedCurrentHost installed(EventHost());
  customization_open_ = false;
  if (view_) view_->EndModal(orlix::PanelWindow::kCustomizationDialog);
}

void OrlixFeaturesPDE::enableCustomizedViewForDMT() {
  if (!view_) return;
  using orlix::PanelItem;
  // Hides the quick-access label, both separators and the customize button. It then moves the
  // quick-access pane and the address and name items up by 35 and the two buttons up by 30, and
  // shrinks the panel by 35.
  for (PanelItem item : {PanelItem::kQuickAccessLabel, PanelItem::kSeparatorTop, PanelItem::kSeparatorBottom,
                         PanelItem::kCustomizeQuickAccessButton})
    view_->SetItemHidden(item, true);
  for (PanelItem item : {PanelItem::kQuickAccessPane, PanelItem::kPrinterAddressField, PanelItem::kPrinterNameField,
                         PanelItem::kPrinterAddressLabel, PanelItem::kPrinterNameLabel, PanelItem::kAddressBidiCheckBox})
    view_->MoveItemUp(item, 35);
  view_->MoveItemUp(PanelItem::kFullPropertiesButton, 30);
  view_->MoveItemUp(PanelItem::kDefaultsButton, 30);
  view_->ChangePanelHeight(-35);
}
