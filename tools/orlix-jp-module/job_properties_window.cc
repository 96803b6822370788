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

#include "settings_page.h"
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
  if (!settings_->Set(key, value)) session_.Set(key, value);
}

QString JobPropertiesWindow::EditorValue(const QString& key, const QString& fallback) const {
  return settings_->Value(key, fallback);
}

QWidget* JobPropertiesWindow::BuildSettingsPage() {
  settings_ = new SettingsPage(session_, server_.PPDLocation());
  return settings_;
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
  settings_->StoreInto(session);
  StoreWatermarks(*watermarks_, session);
}

}  // namespace orlixjp
