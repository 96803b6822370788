// The job-properties window.
#include "job_properties_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>
#include <set>

#include "ui/job_settings_view.h"
#include "ui/ui_text.h"
#include "watermark_editor.h"

namespace orlixjp {
namespace {

using orlix::ui::Text;

QTableWidget* Table(const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  table->horizontalHeader()->setStretchLastSection(true);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return table;
}

void AddRow(QTableWidget* table, const QStringList& cells) {
  int row = table->rowCount();
  table->insertRow(row);
  for (int c = 0; c < cells.size(); ++c) table->setItem(row, c, new QTableWidgetItem(cells[c]));
}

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
    if (handled.count(key) != 0 || session_.veiled.count(key) != 0 || IsWatermarkSettingKey(key)) continue;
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
  watermarks_ = NewWatermarkEditor(session_).release();  // owned by the tab
  return watermarks_;
}

QWidget* JobPropertiesWindow::BuildPrinterPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  if (!session_.TwoWay()) {
    layout->addWidget(new QLabel(Text("JP_TWO_WAY_OFF", "Two-way communication is off: the printer's state is not known.")));
  }

  auto* trayBox = new QGroupBox(Text("JP_TRAYS", "Trays"));
  auto* trays = Table({Text("JP_TRAY", "Tray"), Text("JP_PAPER", "Paper"), Text("JP_TYPE", "Type"), Text("JP_DETAIL", "Detail"), Text("JP_LEVEL", "Level"), Text("JP_CAPACITY", "Capacity")});
  if (auto list = server_.Trays()) {
    for (const Tray& t : *list) {
      AddRow(trays, {t.text[0], t.text[1], t.text[2], t.text[3], QString::number(t.integer1),
                     QString::number(t.integer2)});
    }
  }
  (new QVBoxLayout(trayBox))->addWidget(trays);
  layout->addWidget(trayBox);

  auto* tonerBox = new QGroupBox(Text("JP_TONER", "Toner"));
  auto* tonerForm = new QFormLayout(tonerBox);
  if (auto toners = server_.Toners()) {
    for (const Toner& t : *toners) {
      auto* bar = new QProgressBar;
      bar->setRange(0, t.scale > 0 ? t.scale : 100);
      bar->setValue(t.level < 0 ? 0 : t.level);
      if (t.level < 0) bar->setFormat(Text("JP_UNKNOWN", "unknown"));
      tonerForm->addRow(orlix::ui::Literal(t.name), bar);
    }
  }
  if (tonerForm->rowCount() == 0) tonerForm->addRow(new QLabel(Text("JP_NO_TONER", "No toner levels reported.")));
  layout->addWidget(tonerBox);

  auto* factBox = new QGroupBox(Text("JP_PRINT_SERVER", "Print Server"));
  auto* facts = Table({Text("JP_FACT", "Fact"), Text("JP_VALUE", "Value")});
  if (auto list = server_.ServerFacts()) {
    for (const auto& [k, v] : *list) AddRow(facts, {k, v});
  }
  if (auto list = server_.ServerFeatures()) {
    for (const auto& [k, v] : *list) AddRow(facts, {k, v});
  }
  AddRow(facts, {Text("JP_DRIVER_VERSION", "Driver version"), server_.DriverVersion()});
  (new QVBoxLayout(factBox))->addWidget(facts);
  layout->addWidget(factBox);

  if (auto names = server_.PresetNames(); names && !names->isEmpty()) {
    auto* presetBox = new QGroupBox(Text("JP_SERVER_PRESETS", "Server Presets"));
    presets_ = new QComboBox;
    presets_->addItems(*names);
    auto* apply = new QPushButton(Text("JP_APPLY", "Appl&y"));
    connect(apply, &QPushButton::clicked, this, &JobPropertiesWindow::ApplyPreset);
    auto* row = new QHBoxLayout(presetBox);
    row->addWidget(presets_, 1);
    row->addWidget(apply);
    layout->addWidget(presetBox);
  }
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
  StoreWatermarks(*watermarks_, session);
}

}  // namespace orlixjp
