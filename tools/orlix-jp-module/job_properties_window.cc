// The job-properties window.
#include "job_properties_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>
#include <set>

#include "printer_page.h"
#include "ui/job_settings_view.h"
#include "ui/ui_text.h"

namespace orlixjp {
namespace {

using orlix::ui::Text;

}  // namespace

JobPropertiesWindow::JobPropertiesWindow(ModuleSession& session, const QString& title, QWidget* parent)
    : QDialog(parent), session_(session), server_(session) {
  setObjectName("jobPropertiesWindow");
  setWindowTitle(title);
  resize(720, 560);
  model_ = SettingsModel::Open(server_.PPDLocation(), session_.settings);
  auto* tabs = new QTabWidget;
  tabs->addTab(BuildSettingsPage(), Text("JOB_SETTINGS", "&Job Settings"));
  tabs->addTab(BuildWatermarkPage(), Text("JP_WATERMARKS", "&Watermarks"));
  tabs->addTab(BuildPrinterPage(), Text("JP_PRINTER", "&Printer"));
  auto* buttons = new QDialogButtonBox;
  auto* ok = buttons->addButton(Text("OK", "&OK"), QDialogButtonBox::AcceptRole);
  auto* cancel = buttons->addButton(Text("CANCEL", "&Cancel"), QDialogButtonBox::RejectRole);
  ok->setObjectName("ok");
  ok->setDefault(true);
  cancel->setObjectName("cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(buttons);
}

JobPropertiesWindow::~JobPropertiesWindow() = default;

void JobPropertiesWindow::SetEditorValue(const QString& key, const QString& value) {
  if (model_ && model_->Set(key, value)) {
    if (settings_) settings_->Reload();
  } else if (auto* line = others_.value(key)) {
    line->setText(value);
  } else {
    session_.Set(key, value);
  }
}

QString JobPropertiesWindow::EditorValue(const QString& key, const QString& fallback) const {
  if (model_ && model_->ControlFor(key)) return model_->Result(key, fallback);
  if (auto* line = others_.value(key)) return line->text();
  return fallback;
}

QWidget* JobPropertiesWindow::BuildSettingsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  std::set<QString> handled;
  if (model_) {
    // The settings the plug-in handed over that name a control of the PPD,
    // in the driver's widgets; the administrator's hidden keys stay out.
    std::set<std::string> shown;
    std::set<std::string> locked;
    for (const auto& [key, value] : session_.settings) {
      if (!model_->ControlFor(key)) continue;
      handled.insert(key);
      if (session_.veiled.count(key) == 0) shown.insert("*" + key.toStdString());
      if (session_.readOnly.count(key) != 0) locked.insert("*" + key.toStdString());
    }
    settings_ = new orlix::ui::JobSettingsView(model_->model());
    settings_->setShownFilter([shown](const std::string& keyword) { return shown.count(keyword) != 0; });
    settings_->setLocked(std::move(locked));
    settings_->Reload();
    layout->addWidget(settings_, 1);
  }
  // Settings outside the PPD (copies, watermark choice, paper catalog,
  // mixed media ...): their text.
  auto* other = new QGroupBox(model_ ? Text("JP_OTHER_SETTINGS", "Other Settings") : Text("JP_SETTINGS", "Settings"));
  other->setObjectName("otherSettings");
  auto* form = new QFormLayout(other);
  for (const auto& [key, value] : session_.settings) {
    if (handled.count(key) != 0 || session_.veiled.count(key) != 0) continue;
    handled.insert(key);
    auto* line = new QLineEdit(value);
    line->setObjectName(key);
    line->setEnabled(session_.readOnly.count(key) == 0);
    others_.insert(key, line);
    form->addRow(orlix::ui::Literal(key + ":"), line);
  }
  if (form->rowCount() > 0) {
    auto* scroll = new QScrollArea;
    scroll->setWidget(other);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, model_ ? 0 : 1);
  } else {
    delete other;
  }
  return page;
}

QWidget* JobPropertiesWindow::BuildWatermarkPage() {
  auto* page = new QWidget;
  watermarks_ = new QListWidget;
  for (const auto& [id, name] : session_.watermarks) {
    auto* item = new QListWidgetItem(name, watermarks_);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  auto* add = new QPushButton(Text("JP_ADD", "&Add"));
  auto* remove = new QPushButton(Text("JP_REMOVE", "&Remove"));
  connect(add, &QPushButton::clicked, this, &JobPropertiesWindow::AddWatermark);
  connect(remove, &QPushButton::clicked, this, &JobPropertiesWindow::RemoveWatermark);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(Text("JP_WATERMARK_HINT", "Watermarks (at most 20; double-click to edit):")));
  layout->addWidget(watermarks_);
  layout->addLayout(buttons);
  return page;
}

void JobPropertiesWindow::AddWatermark() {
  if (watermarks_->count() >= 20) return;
  auto* item = new QListWidgetItem(Text("JP_NEW_WATERMARK", "New watermark"), watermarks_);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  watermarks_->editItem(item);
}

void JobPropertiesWindow::RemoveWatermark() { delete watermarks_->currentItem(); }

QWidget* JobPropertiesWindow::BuildPrinterPage() {
  auto* page = new PrinterPage(PrinterReport::From(server_, session_.TwoWay()), model_ ? model_->model() : nullptr);
  presets_ = page->presetList();
  if (page->applyButton()) connect(page->applyButton(), &QPushButton::clicked, this, &JobPropertiesWindow::ApplyPreset);
  return page;
}

void JobPropertiesWindow::ApplyPreset() {
  if (presets_ == nullptr) return;
  QString name = presets_->currentText();
  std::optional<PresetSettings> preset = server_.Preset(name);
  if (!preset) return;
  for (const auto& [k, v] : preset->jp) {
    if (session_.readOnly.count(k) == 0) SetEditorValue(k, v);
  }
  session_.Set("PresetName", name);
  SetEditorValue("PresetName", name);
}

void JobPropertiesWindow::StoreInto(ModuleSession& session) const {
  // Every setting goes back, as the user left it.
  for (auto& [key, value] : session.settings) value = EditorValue(key, value);
  session.watermarks.clear();
  for (int i = 0; i < watermarks_->count() && i < 20; ++i) {
    session.watermarks.emplace_back(QString::number(i), watermarks_->item(i)->text());
  }
}

}  // namespace orlixjp
