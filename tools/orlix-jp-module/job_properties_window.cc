// The job-properties window.
#include "job_properties_window.h"

#include <cups/ppd.h>

// libcups 2.4 marks its PPD API deprecated; it is the reader of the queue's
// PPD we have.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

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

namespace orlixjp {
namespace {

struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

QString Text(const char* text) { return QString::fromUtf8(text != nullptr ? text : ""); }

// The keyword of a PPD option as the plug-in sends it: without the "*".
QString KeyOf(const ppd_option_t& option) { return Text(option.keyword); }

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
  setWindowTitle(title);
  resize(720, 560);
  auto* tabs = new QTabWidget;
  tabs->addTab(BuildSettingsPage(), tr("Job Settings"));
  tabs->addTab(BuildWatermarkPage(), tr("Watermarks"));
  tabs->addTab(BuildPrinterPage(), tr("Printer"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(buttons);
}

QWidget* JobPropertiesWindow::EditorFor(const QString& key, const QString& value, void* opaque) {
  auto* option = static_cast<ppd_option_t*>(opaque);
  QWidget* editor = nullptr;
  if (option != nullptr && option->ui == PPD_UI_BOOLEAN) {
    auto* box = new QCheckBox;
    box->setChecked(value.compare("True", Qt::CaseInsensitive) == 0);
    editor = box;
  } else if (option != nullptr && option->ui == PPD_UI_PICKONE) {
    auto* combo = new QComboBox;
    for (int i = 0; i < option->num_choices; ++i) {
      combo->addItem(Text(option->choices[i].text), Text(option->choices[i].choice));
    }
    int at = combo->findData(value);
    if (at < 0 && !value.isEmpty()) {
      combo->addItem(value, value);  // a value the PPD does not list stays
      at = combo->count() - 1;
    }
    combo->setCurrentIndex(at);
    editor = combo;
  } else {
    // PickMany options and settings outside the PPD: their text.
    editor = new QLineEdit(value);
  }
  editor->setEnabled(session_.readOnly.count(key) == 0);
  editors_.insert(key, editor);
  return editor;
}

void JobPropertiesWindow::SetEditorValue(const QString& key, const QString& value) {
  QWidget* editor = editors_.value(key);
  if (auto* box = qobject_cast<QCheckBox*>(editor)) {
    box->setChecked(value.compare("True", Qt::CaseInsensitive) == 0);
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    int at = combo->findData(value);
    if (at >= 0) combo->setCurrentIndex(at);
  } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText(value);
  } else {
    session_.Set(key, value);
  }
}

QString JobPropertiesWindow::EditorValue(const QString& key, const QString& fallback) const {
  QWidget* editor = editors_.value(key);
  if (auto* box = qobject_cast<QCheckBox*>(editor)) return box->isChecked() ? "True" : "False";
  if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->currentData().toString();
  if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
  return fallback;
}

QWidget* JobPropertiesWindow::BuildSettingsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  std::set<QString> placed;
  for (const QString& key : session_.veiled) placed.insert(key);  // hidden by the administrator

  QString ppdPath = server_.PPDLocation();
  std::unique_ptr<ppd_file_t, PpdCloser> ppd(ppdPath.isEmpty() ? nullptr : ppdOpenFile(qPrintable(ppdPath)));
  auto addGroup = [&](const ppd_group_t& group) {
    auto* box = new QGroupBox(Text(group.text));
    auto* form = new QFormLayout(box);
    auto addOptions = [&](const ppd_group_t& g) {
      for (int i = 0; i < g.num_options; ++i) {
        ppd_option_t& option = g.options[i];
        QString key = KeyOf(option);
        if (placed.count(key) != 0) continue;
        bool known = false;
        for (const auto& [k, v] : session_.settings) known = known || k == key;
        if (!known) continue;  // only what the plug-in handed over
        placed.insert(key);
        form->addRow(Text(option.text), EditorFor(key, session_.Value(key), &option));
      }
    };
    addOptions(group);
    for (int s = 0; s < group.num_subgroups; ++s) addOptions(group.subgroups[s]);
    if (form->rowCount() > 0) layout->addWidget(box);
    else delete box;
  };
  if (ppd != nullptr) {
    for (int g = 0; g < ppd->num_groups; ++g) addGroup(ppd->groups[g]);
  }
  auto* other = new QGroupBox(ppd != nullptr ? tr("Other Settings") : tr("Settings"));
  auto* form = new QFormLayout(other);
  for (const auto& [key, value] : session_.settings) {
    if (placed.count(key) != 0) continue;
    placed.insert(key);
    form->addRow(key, EditorFor(key, value, nullptr));
  }
  if (form->rowCount() > 0) layout->addWidget(other);
  else delete other;
  layout->addStretch();

  auto* scroll = new QScrollArea;
  scroll->setWidget(page);
  scroll->setWidgetResizable(true);
  return scroll;
}

QWidget* JobPropertiesWindow::BuildWatermarkPage() {
  auto* page = new QWidget;
  watermarks_ = new QListWidget;
  for (const auto& [id, name] : session_.watermarks) {
    auto* item = new QListWidgetItem(name, watermarks_);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  auto* add = new QPushButton(tr("Add"));
  auto* remove = new QPushButton(tr("Remove"));
  connect(add, &QPushButton::clicked, this, &JobPropertiesWindow::AddWatermark);
  connect(remove, &QPushButton::clicked, this, &JobPropertiesWindow::RemoveWatermark);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(tr("Watermarks (at most 20; double-click to edit):")));
  layout->addWidget(watermarks_);
  layout->addLayout(buttons);
  return page;
}

void JobPropertiesWindow::AddWatermark() {
  if (watermarks_->count() >= 20) return;
  auto* item = new QListWidgetItem(tr("New watermark"), watermarks_);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  watermarks_->editItem(item);
}

void JobPropertiesWindow::RemoveWatermark() { delete watermarks_->currentItem(); }

QWidget* JobPropertiesWindow::BuildPrinterPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  if (!session_.TwoWay()) {
    layout->addWidget(new QLabel(tr("Two-way communication is off: the printer's state is not known.")));
  }

  auto* trayBox = new QGroupBox(tr("Trays"));
  auto* trays = Table({tr("Tray"), tr("Paper"), tr("Type"), tr("Detail"), tr("Level"), tr("Capacity")});
  if (auto list = server_.Trays()) {
    for (const Tray& t : *list) {
      AddRow(trays, {t.text[0], t.text[1], t.text[2], t.text[3], QString::number(t.integer1),
                     QString::number(t.integer2)});
    }
  }
  (new QVBoxLayout(trayBox))->addWidget(trays);
  layout->addWidget(trayBox);

  auto* tonerBox = new QGroupBox(tr("Toner"));
  auto* tonerForm = new QFormLayout(tonerBox);
  if (auto toners = server_.Toners()) {
    for (const Toner& t : *toners) {
      auto* bar = new QProgressBar;
      bar->setRange(0, t.scale > 0 ? t.scale : 100);
      bar->setValue(t.level < 0 ? 0 : t.level);
      if (t.level < 0) bar->setFormat(tr("unknown"));
      tonerForm->addRow(t.name, bar);
    }
  }
  if (tonerForm->rowCount() == 0) tonerForm->addRow(new QLabel(tr("No toner levels reported.")));
  layout->addWidget(tonerBox);

  auto* factBox = new QGroupBox(tr("Print Server"));
  auto* facts = Table({tr("Fact"), tr("Value")});
  if (auto list = server_.ServerFacts()) {
    for (const auto& [k, v] : *list) AddRow(facts, {k, v});
  }
  if (auto list = server_.ServerFeatures()) {
    for (const auto& [k, v] : *list) AddRow(facts, {k, v});
  }
  AddRow(facts, {tr("Driver version"), server_.DriverVersion()});
  (new QVBoxLayout(factBox))->addWidget(facts);
  layout->addWidget(factBox);

  if (auto names = server_.PresetNames(); names && !names->isEmpty()) {
    auto* presetBox = new QGroupBox(tr("Server Presets"));
    presets_ = new QComboBox;
    presets_->addItems(*names);
    auto* apply = new QPushButton(tr("Apply"));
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
  for (auto& [key, value] : session.settings) value = EditorValue(key, value);
  session.watermarks.clear();
  for (int i = 0; i < watermarks_->count() && i < 20; ++i) {
    session.watermarks.emplace_back(QString::number(i), watermarks_->item(i)->text());
  }
}

}  // namespace orlixjp
