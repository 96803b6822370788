// The Job Settings page.
#include "settings_page.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <set>
#include <string>

#include "ui/job_settings_view.h"
#include "other_settings.h"
#include "ui/ui_text.h"
#include "watermark_editor.h"

namespace orlixjp {

using orlix::ui::Text;

SettingsPage::SettingsPage(const ModuleSession& session, const QString& ppdPath, QWidget* parent)
    : QWidget(parent), session_(session) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  QString why;
  model_ = SettingsModel::Open(ppdPath, session_.settings, &why);
  std::set<QString> handled;
  if (model_) {
    // Every option of the PPD, whether or not the plug-in handed it over
    // (with two-way on it leaves out server-chosen options at their
    // default); the administrator's hidden keys stay out, locked ones show
    // disabled.
    std::set<std::string> veiled;
    std::set<std::string> locked;
    for (const QString& key : session_.veiled) veiled.insert("*" + key.toStdString());
    for (const QString& key : session_.readOnly) locked.insert("*" + key.toStdString());
    view_ = new orlix::ui::JobSettingsView(model_->model());
    view_->setShownFilter([veiled](const std::string& keyword) { return veiled.count(keyword) == 0; });
    view_->setLocked(std::move(locked));
    view_->Reload();
    layout->addWidget(view_, 1);
    for (const auto& [key, value] : session_.settings)
      if (model_->ControlFor(key)) handled.insert(key);
  } else {
    // The last resort, never silent: the user learns why the options have
    // no controls.
    auto* problem = new QLabel(
        Text("JP_SETTINGS_AS_TEXT", "The options cannot be shown with their controls: %1. The settings are listed as text.")
            .arg(why));
    problem->setObjectName("settingsProblem");
    problem->setWordWrap(true);
    problem->setTextFormat(Qt::PlainText);
    problem->setFrameShape(QFrame::StyledPanel);
    problem->setMargin(6);
    layout->addWidget(problem);
  }
  // Settings outside the PPD (copies, watermark choice, paper catalog,
  // mixed media ...): their text.
  auto* other = new QGroupBox(model_ ? Text("JP_OTHER_SETTINGS", "Other Settings") : Text("JP_SETTINGS", "Settings"));
  other->setObjectName("otherSettings");
  auto* form = new QFormLayout(other);
  auto listed = [&](const QString& key) {
    return handled.count(key) == 0 && session_.veiled.count(key) == 0 && !IsWatermarkSettingKey(key);
  };
  bool anyCatalogSlotSet = false;
  for (const auto& [key, value] : session_.settings)
    if (listed(key) && IsPaperCatalogKey(key) && !IsUnsetCatalogValue(value)) anyCatalogSlotSet = true;
  for (const auto& [key, value] : session_.settings) {
    // The watermark choice has its own tab; what the panel keeps for itself
    // goes back untouched without being shown.
    if (!listed(key)) continue;
    handled.insert(key);
    const OtherSetting shown = DescribeOtherSetting(key, anyCatalogSlotSet);
    if (!shown.shown) continue;
    if (!shown.editable) {
      auto* text = new QLabel(ShownOtherValue(key, value));
      text->setObjectName(key);
      text->setTextFormat(Qt::PlainText);
      text->setTextInteractionFlags(Qt::TextSelectableByMouse);
      form->addRow(orlix::ui::Literal(shown.label + ":"), text);
      continue;
    }
    auto* line = new QLineEdit(value);
    line->setObjectName(key);
    line->setEnabled(session_.readOnly.count(key) == 0);
    others_.insert(key, line);
    form->addRow(orlix::ui::Literal(shown.label + ":"), line);
  }
  if (form->rowCount() > 0) {
    auto* scroll = new QScrollArea;
    scroll->setWidget(other);
    scroll->setWidgetResizable(true);
    // Beside the options these few values must not crowd them out.
    if (model_) scroll->setMaximumHeight(130);
    layout->addWidget(scroll, model_ ? 0 : 1);
  } else {
    delete other;
  }
}

SettingsPage::~SettingsPage() = default;

bool SettingsPage::Set(const QString& key, const QString& value) {
  if (model_ && model_->Set(key, value)) {
    if (view_) view_->Reload();
    return true;
  }
  if (auto* line = others_.value(key)) {
    line->setText(value);
    return true;
  }
  return false;
}

QString SettingsPage::Value(const QString& key, const QString& given) const {
  if (model_ && model_->ControlFor(key)) return model_->Result(key, given);
  if (auto* line = others_.value(key)) return line->text();
  return given;
}

void SettingsPage::StoreInto(ModuleSession& session) const {
  const Pairs handedOver = session.settings;
  for (auto& [key, value] : session.settings) value = Value(key, value);
  if (!model_) return;
  for (const auto& [key, value] : model_->ChangedBeyond(handedOver)) {
    if (session.veiled.count(key) == 0 && session.readOnly.count(key) == 0) session.Set(key, value);
  }
}

}  // namespace orlixjp
