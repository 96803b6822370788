// OrlixFeaturesPDE: what the user does in the panel, the quick-access pane,
// the customization dialog and the address dialog; the compact layout.
#include <cctype>
#include <cstring>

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

namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Whether a job note accepts `c`.
bool IsValidKey(const PPDXJobNote& note, unsigned char c) {
  if (note.IsLCD())
    return IsAsciiDigit(c) || IsAsciiLetter(c) || c == ',' || c == '-' || c == '.' || c == '_';
  if (note.IsAnyText()) return true;
  if (c == ',' && note.IsMultiComma() && !note.IsDecimal()) return true;
  if (c == ' ' && note.IsMultiSpace() && !note.IsDecimal()) return true;
  if (c == '-' && (note.IsHyphen() || note.IsNegative())) return true;
  if (IsAsciiDigit(c) && note.IsNumeric()) return true;
  if (IsAsciiLetter(c) && note.IsAlpha()) return true;
  if (c == ' ' && note.IsSpace()) return true;
  if ((IsAsciiDigit(c) || c == '.' || c == ',') && note.IsDecimal()) return true;
  return false;
}

}  // namespace

namespace orlix {

// The text a quick-access job-note field keeps after an edit: cut to the
// note's length, and without the first character the note does not accept
// (checked for plain ASCII text only).
std::string FilterJobNoteText(const PPDXJobNote& note, const std::string& text) {
  std::string out = text;
  long max = static_cast<long>(note.MaxLength());
  if (max > 0) {
    long seen = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
      if ((static_cast<unsigned char>(out[i]) & 0xC0) != 0x80 && seen++ == max) {
        out.resize(i);
        break;
      }
  }
  bool ascii = true;
  for (unsigned char c : out) ascii = ascii && c < 0x80;
  if (ascii)
    for (std::size_t i = 0; i < out.size(); ++i)
      if (!IsValidKey(note, static_cast<unsigned char>(out[i]))) {
        out.erase(i, 1);
        break;
      }
  return out;
}

}  // namespace orlix

namespace {

PPDXControl* ShortcutControl(KAVPPD* model, int tag) {
  const orlix::PPDTree& tree = UI_Panel::Tree();
  if (!model || !model->GetControls() || tag < 0 || static_cast<std::size_t>(tag) >= tree.shortcuts.size())
    return nullptr;
  return model->GetControls()->Find(tree.shortcuts[static_cast<std::size_t>(tag)].keyword.c_str(), true);
}

}  // namespace

void OrlixFeaturesPDE::OnShortcutPopupChosen(int tag, int index) {
  if (auto* popup = dynamic_cast<PPDXPopupControl*>(ShortcutControl(model_.get(), tag))) {
    popup->SetValue(index + 1);
    resetJPServerpresetKeys();
    ui_panel_->DrawUserPane();
  }
}

void OrlixFeaturesPDE::OnShortcutCheckBoxClicked(int tag, bool checked) {
  if (auto* box = dynamic_cast<PPDXBooleanControl*>(ShortcutControl(model_.get(), tag))) {
    box->SetValue(checked);
    resetJPServerpresetKeys();
    ui_panel_->DrawUserPane();
  }
}

std::string OrlixFeaturesPDE::OnShortcutTextChanged(int tag, const std::string& text) {
  auto* note = dynamic_cast<PPDXJobNote*>(ShortcutControl(model_.get(), tag));
  if (!note) return text;
  std::string kept = orlix::FilterJobNoteText(*note, text);
  note->SetUTF8Notes(kept);
  resetJPServerpresetKeys();
  return kept;
}

void OrlixFeaturesPDE::OnConfigureAddressClicked() {
  if (address_dialog_) address_dialog_->configureButtonClicked();
}

void OrlixFeaturesPDE::OnAddressOKClicked() {
  if (address_dialog_) address_dialog_->OKClicked();
}

void OrlixFeaturesPDE::OnAddressCancelClicked() {
  if (address_dialog_) address_dialog_->clickedCancel();
}

void OrlixFeaturesPDE::OnAddressBidiClicked(bool checked) {
  if (!address_dialog_ || !view_) return;
  view_->SetAddressBidiChecked(checked);
  address_dialog_->BIDICheckBoxClicked();
}

void OrlixFeaturesPDE::OnBrowseColumnClicked(orlix::BrowseColumn column) {
  if (address_dialog_) address_dialog_->SortBy(column);
}

void OrlixFeaturesPDE::OnCustomizeQuickAccessClicked() {
  if (!view_ || !data_ || !model_) return;
  orlix::CustomizationDialogData dialog;
  const orlix::PPDTree& tree = UI_Panel::Tree();
  for (const auto& group : tree.groups) {
    orlix::ShortcutGroupChoice choice{group.name, {}};
    for (const auto& control : group.controls)
      if (!data_->dmtHides(control.keyword.c_str())) choice.controls.push_back({control.keyword, control.name});
    if (!choice.controls.empty()) dialog.available.push_back(std::move(choice));
  }
  customization_saved_.clear();
  for (const auto& s : tree.shortcuts) {
    dialog.chosen.push_back({s.keyword, s.name});
    customization_saved_.push_back(s.keyword);
  }
  if (PPDXShortcuts* own = model_->GetShortcuts())
    for (PPDXControl* c : own->All())
      if (data_->IsValidBasicPanelControl(c) && c->Keyword()) dialog.defaults.push_back({c->Keyword(), c->DisplayName()});
  view_->SetCustomizationData(dialog);
  customization_open_ = true;
  view_->RunModal(orlix::PanelWindow::kCustomizationDialog);
  customization_open_ = false;
}

void OrlixFeaturesPDE::OnCustomizationOK(const std::vector<std::string>& keywords) {
  if (!data_ || !model_) return;
  orlix::PPDTree& tree = UI_Panel::Tree();
  tree.shortcuts.clear();
  for (const std::string& keyword : keywords)
    if (const orlix::PPDTreeControlNode* node = tree.FindControl(keyword)) tree.AddShortcut(node->keyword, node->name);
  if (tree.shortcuts.empty())
    if (PPDXShortcuts* own = model_->GetShortcuts())
      for (PPDXControl* c : own->All())
        if (data_->IsValidBasicPanelControl(c) && c->Keyword()) tree.AddShortcut(c->Keyword(), c->DisplayName());
  data_->SetPPDShortcuts(tree);
  ui_panel_->DrawUserPane();
  customization_open_ = false;
  if (view_) view_->EndModal(orlix::PanelWindow::kCustomizationDialog);
}

void OrlixFeaturesPDE::OnCustomizationCancel() {
  customization_open_ = false;
  if (view_) view_->EndModal(orlix::PanelWindow::kCustomizationDialog);
}

void OrlixFeaturesPDE::enableCustomizedViewForDMT() {
  if (!view_) return;
  using orlix::PanelItem;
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
