/*
 * Builds the descriptions of the pane's controls from the shortcut list and keeps them in step
 * with the option model as the user acts. drawControlsInTree looks up each shortcut's keyword in
 * the model and copies its current value into a PaneControl. Each action handler (PopupSelected,
 * CheckBoxToggled, TextChanged) writes the new value into the model control, empties the
 * server-preset notes, refreshes the icon and reruns ApplyConstraintState. The constraint pass
 * also reads greyed_, which greyoutShortcutControls sets. edit_tag_ and edit_text_ hold the last
 * accepted text of the field being edited, so an over-long entry can be put back.
 */
#include "customize/customize_pane_controller.h"

#include <cstdlib>
#include <cstring>

#include "jobticket/model_lookup.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/model_options.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"

namespace orlix {

namespace {

// Strips one leading "*": "*Duplex" gives "Duplex". Empty or star-less keywords come back
// unchanged.
std::string WithoutStar(const std::string& keyword) {
  return !keyword.empty() && keyword.front() == '*' ? keyword.substr(1) : keyword;
}

std::string ItemTitle(const _PopupItem& item) {
  return item.title();
}

}  // namespace

CustomizePaneController::CustomizePaneController(KAVPPD* model, PanelRules rules)
    : model_(model), rules_(std::move(rules)) {}

void CustomizePaneController::SetResourceFolder(std::string folder) {
  resource_folder_ = std::move(folder);
  // Icon paths already stored in controls_ keep the old table's results until drawControlsInTree
  // runs again.
  icons_.Load(resource_folder_);
}

void CustomizePaneController::SetCustomPaper(bool custom, std::string name) {
  custom_paper_ = custom;
  custom_paper_name_ = std::move(name);
}

bool CustomizePaneController::isLanguageEncodingNonISOLatin() const {
  // A null model or a null version answers false. Only the exact string "Japanese" answers true.
  const char* version = model_ ? model_->LanguageVersion() : nullptr;
  return version && std::strcmp(version, "Japanese") == 0;
}

void CustomizePaneController::drawControlsInTree() {
  controls_.clear();
  // -1 matches no tag, so a rebuild forgets which field was being edited.
  edit_tag_ = -1;
  const char* utf8 = SpecialOptionValue(model_, "*VXUTF8_Version");
  // An absent option gives version 0.
  SetUTF8Version(utf8 ? std::atoi(utf8) : 0);
  bool japanese = isLanguageEncodingNonISOLatin();

  // The tag is the shortcut's index, not the control's place in controls_. Shortcuts with no model
  // control are skipped, so tags can have gaps while origins stay dense. For example, shortcuts 0,
  // 1 and 2 with 1 missing give tags 0 and 2 at positions 0 and 1.
  for (size_t i = 0; i < shortcuts_.size(); ++i) {
    PPDXControl* control = FindModelControl(model_, shortcuts_[i].keyword.c_str());
    if (!control) continue;
    PaneControl pc;
    pc.tag = static_cast<int>(i);
    pc.keyword = shortcuts_[i].keyword;
    pc.control = control;
    pc.origin = PaneControlOrigin(controls_.size());
    const std::string& name = control->DisplayName();
    switch (control->Type()) {
      case kCntlJobNote: {
        auto* note = static_cast<PPDXJobNote*>(control);
        pc.kind = PaneControlKind::kJobNote;
        pc.label = FieldLabel(name, japanese);
        pc.secure = note->IsPassword();
        pc.maxLength = note->MaxLength();
        pc.text = note->CopyNotes();
        pc.iconPath = GetIconPath(WithoutStar(pc.keyword), pc.text);
        break;
      }
      case kCntlPopup: {
        auto* popup = static_cast<PPDXPopupControl*>(control);
        pc.kind = PaneControlKind::kPopup;
        pc.label = FieldLabel(name, japanese);
        for (const auto& item : popup->Items()) pc.items.push_back(ItemTitle(*item));
        // Popup values are 1-based and pane indices 0-based, so value 3 selects index 2 and value
        // 0 gives -1 (nothing selected).
        pc.selected = popup->GetValue() - 1;
        if (pc.keyword == "*PageSize") {
          if (custom_paper_ && !custom_paper_name_.empty()) {
            int found = -1;
            // The loop does not stop at a match, so with duplicate titles the last one is
            // selected.
            for (size_t k = 0; k < pc.items.size(); ++k)
              if (pc.items[k] == custom_paper_name_) found = static_cast<int>(k);
            if (found < 0) {
              // This extra item has no popup item behind it. PopupSelected therefore checks the
              // index against ItemCount before writing to the model.
              pc.items.push_back(custom_paper_name_);
              found = static_cast<int>(pc.items.size()) - 1;
            }
            pc.selected = found;
          }
          pc.enabled = false;  // the host's paper setting decides the page size
        }
        // Every item starts enabled. ApplyConstraintState at the end sets the real state.
        pc.itemEnabled.assign(pc.items.size(), true);
        _PopupItem* current = popup->CurrentItem();
        pc.iconPath = GetIconPath(WithoutStar(pc.keyword), current ? std::string(current->keyword()) : std::string());
        break;
      }
      case kCntlBoolean: {
        auto* box = static_cast<PPDXBooleanControl*>(control);
        pc.kind = PaneControlKind::kCheckBox;
        pc.label = CheckBoxTitle(name);
        pc.checked = box->IsTrue();
        pc.iconPath = GetIconPath(WithoutStar(pc.keyword), pc.checked ? "True" : "False");
        break;
      }
      default:
        // Skips the push, so the control takes no entry and no origin slot.
        continue;  // other kinds have no place on the pane
    }
    controls_.push_back(std::move(pc));
  }
  ApplyConstraintState();
}

const PaneControl* CustomizePaneController::ControlWithTag(int tag) const {
  for (const PaneControl& pc : controls_)
    if (pc.tag == tag) return &pc;
  return nullptr;
}

PaneControl* CustomizePaneController::Find(int tag, PaneControlKind kind) {
  for (PaneControl& pc : controls_)
    if (pc.tag == tag && pc.kind == kind) return &pc;
  return nullptr;
}

void CustomizePaneController::UpdateIcon(PaneControl& pc, const std::string& selection) {
  pc.iconPath = GetIconPath(WithoutStar(pc.keyword), selection);
}

bool CustomizePaneController::PopupSelected(int tag, int index) {
  PaneControl* pc = Find(tag, PaneControlKind::kPopup);
  // Fails for an unknown tag, a tag of another kind, or an index outside the shown items.
  if (!pc || index < 0 || index >= static_cast<int>(pc->items.size())) return false;
  auto* popup = static_cast<PPDXPopupControl*>(pc->control);
  pc->selected = index;
  // An index past the popup's own items (the appended custom-paper name) changes only the pane's
  // selection, not the model.
  if (index < static_cast<int>(popup->ItemCount())) popup->SetValue(index + 1);
  resetJPServerpresetKeys();
  _PopupItem* current = popup->CurrentItem();
  UpdateIcon(*pc, current ? std::string(current->keyword()) : std::string());
  ApplyConstraintState();
  return true;
}

bool CustomizePaneController::CheckBoxToggled(int tag, bool on) {
  PaneControl* pc = Find(tag, PaneControlKind::kCheckBox);
  if (!pc) return false;
  pc->checked = on;
  static_cast<PPDXBooleanControl*>(pc->control)->SetValue(on);
  resetJPServerpresetKeys();
  UpdateIcon(*pc, on ? "True" : "False");
  ApplyConstraintState();
  return true;
}

void CustomizePaneController::EditingBegan(int tag, const std::string& text) {
  if (text.empty()) return;
  edit_tag_ = tag;
  edit_text_ = text;
}

std::string CustomizePaneController::TextChanged(int tag, const std::string& text) {
  PaneControl* pc = Find(tag, PaneControlKind::kJobNote);
  if (!pc) return text;
  auto* note = static_cast<PPDXJobNote*>(pc->control);
  std::string shown = text;
  if (LimitTextLengthOfJobNoteControl(note, text, &text_flags_, &clip_length_)) {
    // An over-long entry in the field being edited (outside Japanese models) reverts to the last
    // accepted text. For example, with a maximum of 8, typing a 9th character shows the previous 8
    // again. Otherwise the text is cut to clip_length_ characters.
    if (tag == edit_tag_ && !isLanguageEncodingNonISOLatin()) {
      shown = edit_text_;
    } else {
      // Never let the note hold more than it may carry.
      shown = EncodeUtf8(DecodeUtf8(text).substr(0, static_cast<size_t>(clip_length_)));
    }
  } else {
    // An accepted text becomes the fallback for the next over-long entry. Only one refused
    // character goes per change, and only when the text has a Mac Roman form.
    edit_tag_ = tag;
    if (ConvertsToMacRoman(text)) shown = RemoveFirstInvalidCharacter(note, text);
    edit_text_ = shown;
  }
  note->SetUTF8Notes(shown);
  pc->text = shown;
  resetJPServerpresetKeys();
  ApplyConstraintState();
  return shown;
}

void CustomizePaneController::greyoutShortcutControls(bool grey) {
  greyed_ = grey;
  if (!grey) {
    // Page size stays disabled. The constraint pass that follows may disable more controls.
    // Greying needs no such pass, because everything is already off.
    for (PaneControl& pc : controls_) pc.enabled = pc.keyword != "*PageSize";
    ApplyConstraintState();
    return;
  }
  for (PaneControl& pc : controls_) pc.enabled = false;
}

void CustomizePaneController::ApplyConstraintState() {
  checkPopupConstraints();
  checkCheckBoxConstraints();
}

void CustomizePaneController::checkPopupConstraints() {
  if (!model_) return;
  for (PaneControl& pc : controls_) {
    if (pc.kind != PaneControlKind::kPopup) continue;
    auto* popup = static_cast<PPDXPopupControl*>(pc.control);
    bool locked = rules_.Locks(pc.keyword.c_str());
    bool buttonEnabled = !greyed_ && pc.keyword != "*PageSize";
    const PopupItemList& items = popup->Items();
    // The loop is bounded by both lists, so an appended custom-paper item keeps its initial
    // enabled state.
    for (size_t k = 0; k < items.size() && k < pc.items.size(); ++k) {
      // The selected item always stays enabled, even when it is constrained.
      if (static_cast<int>(k) == pc.selected) {
        pc.itemEnabled[k] = true;
        continue;
      }
      bool enabled =
          !model_->IsKVConstrained(pc.keyword.c_str(), items[k]->keywordCString()) && !locked;
      pc.itemEnabled[k] = enabled;
      // A locked popup with any other item disables the whole button. For example, locked with
      // three items and index 0 selected: items 1 and 2 are off and the button is off. With one
      // item, the button keeps its state.
      if (!enabled && locked) buttonEnabled = false;
    }
    pc.enabled = buttonEnabled;
  }
}

void CustomizePaneController::checkCheckBoxConstraints() {
  if (!model_) return;
  for (PaneControl& pc : controls_) {
    if (pc.kind != PaneControlKind::kCheckBox) continue;
    // The box's value is written back to the model first. Then the opposite value is checked:
    // checked true with "False" constrained disables the box and dims its icon.
    static_cast<PPDXBooleanControl*>(pc.control)->SetValue(pc.checked);
    bool constrained =
        model_->IsKVConstrained(pc.keyword.c_str(), pc.checked ? "False" : "True");
    pc.enabled = !greyed_ && !constrained;
    pc.iconEnabled = !constrained;
  }
}

void CustomizePaneController::resetJPServerpresetKeys() {
  for (const char* keyword : kServerPresetNotes) {
    // Notes the model lacks are skipped.
    if (PPDXJobNote* note = FindModelJobNote(model_, keyword)) note->SetNotes("");
  }
}

}  // namespace orlix
