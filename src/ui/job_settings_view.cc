/*
 * Builds one editing widget per shown control of a KAVPPD model and writes each user edit straight
 * into its control. After popup and Boolean edits, ApplyConstraints re-reads the model to update
 * every widget and grey out forbidden choices. widgets_, controls_ and groups_ are keyed by
 * control keyword, filled by MakeWidget and Reload, and emptied at the start of each Reload.
 * syncing_ marks updates made by the view itself so spin-box handlers do not write them back. The
 * shown filter and the locked set take effect only at the next Reload.
 */
#include "ui/job_settings_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <limits>

#include "customize/job_note_input.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_custom_page_size_control.h"
#include "ppdx/ppd_objects/controls/ppdx_float_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/ppd_objects/ppdx_group.h"
#include "ui/ui_text.h"

namespace orlix::ui {

namespace {

// QSpinBox takes int, so the model's 64-bit values are clamped into range; 5,000,000,000 becomes
// 2,147,483,647.
int Clamp(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A control needs a keyword because it keys the maps and names the widget. Invisible,
// NoOrlixDriverUI and installable-option controls are left out.
bool Shown(PPDXControl* control) {
  return control && control->Keyword() && control->IsVisible() && !control->IsNoOrlixDriverUI() &&
         !control->IsInstallableOption();
}

}  // namespace

JobSettingsView::JobSettingsView(KAVPPD* model, QWidget* parent) : QScrollArea(parent), model_(model) {
  setObjectName("jobSettingsView");
  setWidgetResizable(true);
  // Building happens here, so a filter or locked set given later applies only after another
  // Reload.
  Reload();
}

// setWidget replaces the previous document widget, and QScrollArea deletes the old one together
// with every widget the maps pointed to, which is why the maps are cleared first.
void JobSettingsView::Reload() {
  widgets_.clear();
  controls_.clear();
  groups_.clear();
  auto* document = new QWidget;
  auto* layout = new QVBoxLayout(document);
  if (model_ && model_->GetGroups()) {
    std::vector<PPDXControl*> placed;
    for (PPDXGroup* group : model_->GetGroups()->All()) {
      auto* rollDown = dynamic_cast<PPDXRollDown*>(group);
      // Only visible roll-down groups get a box; other group kinds are skipped along with their
      // controls.
      if (!rollDown || !group->IsVisible()) continue;
      auto* box = new QGroupBox(Literal(Q(group->DisplayName()).trimmed()), document);
      auto* form = new QFormLayout(box);
      for (PPDXControl* control : rollDown->Controls().All()) {
        if (!Shown(control) || (shown_ && !shown_(control->Keyword()))) continue;
        if (QWidget* w = MakeWidget(control, box)) {
          // Boolean rows take no label because the check box carries the control's display name.
          if (control->Type() == kCntlBoolean)
            form->addRow(w);
          else
            form->addRow(Literal(control->DisplayName() + ":"), w);
          groups_[control->Keyword()] = box;
          placed.push_back(control);
        }
      }
      // A group whose controls were all filtered out is deleted, so no empty frame appears.
      if (form->rowCount() > 0)
        layout->addWidget(box);
      else
        delete box;
    }
    // Job notes stand outside the groups: they get a group of their own.
    QGroupBox* notes = nullptr;
    QFormLayout* notesForm = nullptr;
    for (PPDXControl* control : model_->GetControls()->All()) {
      // Job notes are gathered from all controls. Any note already placed in a roll-down group has
      // an entry in widgets_ and is skipped, so no note appears twice.
      if (control->Type() != kCntlJobNote || !Shown(control) || widgets_.count(control->Keyword())) continue;
      if (shown_ && !shown_(control->Keyword())) continue;
      // The notes box is created only when the first note passes the filters.
      if (!notes) {
        notes = new QGroupBox(Text("JOB_NOTES", "Job Notes"), document);
        notesForm = new QFormLayout(notes);
      }
      if (QWidget* w = MakeWidget(control, notes)) {
        notesForm->addRow(Literal(control->DisplayName() + ":"), w);
        groups_[control->Keyword()] = notes;
      }
    }
    if (notes) layout->addWidget(notes);
  }
  layout->addStretch();
  setWidget(document);
  // Constraints are applied once after building, so the initial greying matches the model's
  // current values.
  ApplyConstraints();
}

QWidget* JobSettingsView::MakeWidget(PPDXControl* control, QWidget* parent) {
  std::string keyword = control->Keyword();
  QWidget* widget = nullptr;
  switch (control->Type()) {
    case kCntlPopup: {
      auto* popup = static_cast<PPDXPopupControl*>(control);
      auto* combo = new QComboBox(parent);
      for (const auto& item : popup->Items())
        combo->addItem(Q(item->title()));
      // Popup values are 1-based and combo indices 0-based: value 1 selects index 0.
      combo->setCurrentIndex(popup->GetValue() - 1);
      // activated fires only on user choice, not on setCurrentIndex, so ApplyConstraints can set
      // the index without re-entering this handler.
      connect(combo, &QComboBox::activated, this, [this, popup, keyword](int index) {
        popup->SetValue(index + 1);
        ApplyConstraints();
        emit settingChanged(Q(keyword));
      });
      widget = combo;
      break;
    }
    case kCntlBoolean: {
      auto* boolean = static_cast<PPDXBooleanControl*>(control);
      auto* box = new QCheckBox(Literal(control->DisplayName()), parent);
      box->setChecked(boolean->IsTrue());
      // clicked fires on user action only, not on setChecked, which ApplyConstraints uses.
      connect(box, &QCheckBox::clicked, this, [this, boolean, keyword](bool on) {
        boolean->SetValue(on);
        ApplyConstraints();
        emit settingChanged(Q(keyword));
      });
      widget = box;
      break;
    }
    case kCntlJobNote: {
      auto* note = static_cast<PPDXJobNote*>(control);
      auto* field = new QLineEdit(Q(note->CopyNotes()), parent);
      if (note->IsPassword()) field->setEchoMode(QLineEdit::Password);
      // The note's limit, shown while the field is empty and on hovering.
      if (note->MaxLength() > 0) {
        // A note that is numeric and not alphabetic says "digits"; every other note says
        // "characters".
        const QString limit = note->IsNumeric() && !note->IsAlpha()
                                  ? Text("JP_NOTE_DIGITS_LIMIT", "digits only, at most %1").arg(note->MaxLength())
                                  : Text("JP_NOTE_LIMIT", "at most %1 characters").arg(note->MaxLength());
        field->setPlaceholderText(limit);
        field->setToolTip(limit);
      }
      // textEdited fires only on user typing, so the setText below does not call this handler
      // again.
      connect(field, &QLineEdit::textEdited, this, [this, note, field, keyword](const QString& text) {
        std::string shown = text.toStdString();
        if (ConvertsToMacRoman(shown)) shown = RemoveFirstInvalidCharacter(note, shown);
        std::u32string chars = DecodeUtf8(shown);
        // The limit counts code points, not UTF-8 bytes. With a limit of 3, "äbcd" is 4 code
        // points and is cut to "äbc".
        if (note->MaxLength() > 0 && static_cast<int64_t>(chars.size()) > note->MaxLength())
          shown = EncodeUtf8(chars.substr(0, static_cast<size_t>(note->MaxLength())));
        if (Q(shown) != text) {
          int cursor = field->cursorPosition();
          field->setText(Q(shown));
          // The cursor keeps its place, clamped to the shortened text, instead of jumping to the
          // end as setText leaves it.
          field->setCursorPosition(std::min<int>(cursor, field->text().size()));
        }
        note->SetUTF8Notes(shown);
        emit settingChanged(Q(keyword));
      });
      widget = field;
      break;
    }
    case kCntlRange: {
      auto* range = static_cast<PPDXRangeControl*>(control);
      auto* spin = new QSpinBox(parent);
      spin->setRange(Clamp(range->MinVal()), Clamp(range->MaxVal()));
      // The step is at least 1, so a zero or negative increment cannot give a step of 0.
      spin->setSingleStep(std::max(1, Clamp(range->Increment())));
      spin->setValue(Clamp(range->GetValue()));
      connect(spin, &QSpinBox::valueChanged, this, [this, range, keyword](int value) {
        // Changes that arrive while syncing_ is set are not written to the model.
        if (syncing_) return;
        range->SetValue(value);
        emit settingChanged(Q(keyword));
      });
      widget = spin;
      break;
    }
    case kCntlFloatRange: {
      auto* range = static_cast<PPDXFloatRangeControl*>(control);
      auto* spin = new QDoubleSpinBox(parent);
      spin->setRange(range->MinVal(), range->MaxVal());
      // A non-positive increment falls back to a 0.1 step.
      spin->setSingleStep(range->Increment() > 0 ? range->Increment() : 0.1);
      spin->setValue(range->GetValue());
      connect(spin, &QDoubleSpinBox::valueChanged, this, [this, range, keyword](double value) {
        if (syncing_) return;
        range->SetValue(static_cast<float>(value));
        emit settingChanged(Q(keyword));
      });
      widget = spin;
      break;
    }
    case kCntlCustomPageSize: {
      auto* size = static_cast<PPDXCustomPageSizeControl*>(control);
      auto* box = new QWidget(parent);
      auto* row = new QHBoxLayout(box);
      row->setContentsMargins(0, 0, 0, 0);
      auto makeSpin = [box](const char* name, float low, float high, float value) {
        auto* spin = new QDoubleSpinBox(box);
        spin->setObjectName(name);
        spin->setDecimals(1);
        spin->setSuffix(" pt");
        // If the maximum is not above the minimum, the range collapses to the minimum; min 72 and
        // max 0 give 72 to 72.
        spin->setRange(low, high > low ? high : low);
        spin->setValue(value);
        return spin;
      };
      QDoubleSpinBox* width = makeSpin("width", size->MinWidth(), size->MaxWidth(), size->GetWidth());
      QDoubleSpinBox* height = makeSpin("height", size->MinHeight(), size->MaxHeight(), size->GetHeight());
      row->addWidget(width);
      row->addWidget(new QLabel(Literal(QStringLiteral("\u00d7")), box));
      row->addWidget(height);
      row->addStretch();
      // Either field's change writes both dimensions, so the model always holds the pair as shown.
      auto changed = [this, size, width, height, keyword] {
        if (syncing_) return;
        size->SetWidth(static_cast<float>(width->value()));
        size->SetHeight(static_cast<float>(height->value()));
        emit settingChanged(Q(keyword));
      };
      connect(width, &QDoubleSpinBox::valueChanged, this, changed);
      connect(height, &QDoubleSpinBox::valueChanged, this, changed);
      widget = box;
      break;
    }
    default:
      // Returning null here makes Reload add no row for the control.
      return nullptr;  // fixed values are not edited here
  }
  // The keyword becomes the object name, so a widget can be found by keyword.
  widget->setObjectName(Q(keyword));
  if (locked_.count(keyword)) widget->setEnabled(false);
  widgets_[keyword] = widget;
  controls_[keyword] = control;
  return widget;
}

// Re-reads every widget from the model. Each combo is reset to the model's choice, and each choice
// the model's constraints forbid is disabled, except the current one, which stays enabled so it
// still shows. A check box is disabled when switching it is constrained: a checked box tests
// "False", an unchecked one "True".
void JobSettingsView::ApplyConstraints() {
  syncing_ = true;
  for (const auto& [keyword, widget] : widgets_) {
    PPDXControl* control = controls_[keyword];
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      auto* popup = dynamic_cast<PPDXPopupControl*>(control);
      if (!popup) continue;
      // The loop runs only if the combo's model is a QStandardItemModel and stops at the shorter
      // of the combo rows and the popup items.
      auto* items = qobject_cast<QStandardItemModel*>(combo->model());
      int selected = popup->GetValue() - 1;
      if (combo->currentIndex() != selected) combo->setCurrentIndex(selected);
      for (int k = 0; items && k < items->rowCount() && k < static_cast<int>(popup->ItemCount()); ++k)
        items->item(k)->setEnabled(k == selected ||
                                   !model_->IsKVConstrained(keyword.c_str(), popup->Items()[k]->keywordCString()));
    } else if (auto* size = dynamic_cast<PPDXCustomPageSizeControl*>(control)) {
      SyncCustomSize(size, widget);
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      auto* boolean = dynamic_cast<PPDXBooleanControl*>(control);
      if (!boolean) continue;
      bool on = boolean->IsTrue();
      box->setChecked(on);
      box->setEnabled(!locked_.count(keyword) && !model_->IsKVConstrained(keyword.c_str(), on ? "False" : "True"));
    }
  }
  syncing_ = false;
}

// The custom size takes effect only with the print size "CustomPrintSize"
// (where the PPD has a print-size list): editable then, and a size outside
// the PPD's limits becomes the one the fields show.
void JobSettingsView::SyncCustomSize(PPDXCustomPageSizeControl* size, QWidget* widget) {
  // The spin boxes are found by the object names MakeWidget gave them.
  auto* width = widget->findChild<QDoubleSpinBox*>("width");
  auto* height = widget->findChild<QDoubleSpinBox*>("height");
  if (!width || !height) return;
  // Without a print-size control, the custom size always counts as chosen.
  auto* printSize = dynamic_cast<PPDXPopupControl*>(model_->GetControls()->Find("*VXPrintSize", nullptr, true));
  const bool chosen =
      !printSize || QString::fromStdString(printSize->CopyCurrentControlValueString().value_or(""))
                            .compare("CustomPrintSize", Qt::CaseInsensitive) == 0;
  widget->setEnabled(chosen && !locked_.count(size->Keyword()));
  if (!chosen) return;
  // A spin box clamps an out-of-range value to its limits, so the model takes the shown values; a
  // width of 10 with a minimum of 72 shows 72 and is set to 72.
  if (size->GetWidth() < width->minimum() || size->GetWidth() > width->maximum() ||
      size->GetHeight() < height->minimum() || size->GetHeight() > height->maximum()) {
    size->SetWidth(static_cast<float>(width->value()));
    size->SetHeight(static_cast<float>(height->value()));
  }
}

// Null for a keyword that has no widget, including controls filtered out or of an unedited type.
QWidget* JobSettingsView::widgetFor(const std::string& keyword) const {
  auto it = widgets_.find(keyword);
  return it == widgets_.end() ? nullptr : it->second;
}

QGroupBox* JobSettingsView::groupOf(const std::string& keyword) const {
  auto it = groups_.find(keyword);
  return it == groups_.end() ? nullptr : it->second;
}

}  // namespace orlix::ui
