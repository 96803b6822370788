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

#include "ppdx/kav_ppd.h"
#include "printer_page.h"
#include "settings_page.h"
#include "ui/ui_text.h"
#include "watermark_editor.h"

namespace orlixjp {
namespace {

using orlix::ui::Text;

}  // namespace

// Builds the three tabs in this order because the watermark and printer pages read settings_ and
// its option model, which exist only once BuildSettingsPage has run.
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
  // Makes OK the default button, so Enter accepts the dialog.
  ok->setDefault(true);
  cancel->setObjectName("cancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Giving the layout this dialog as its parent installs it on the dialog, and the tabs and
  // buttons added to it become the dialog's children, which Qt deletes with the dialog.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(buttons);
}

JobPropertiesWindow::~JobPropertiesWindow() = default;

void JobPropertiesWindow::SetEditorValue(const QString& key, const QString& value) {
  // The settings page gets the first chance at the key. When its Set returns false, the value goes
  // straight into the session's settings list, so it is still kept.
  if (!settings_->Set(key, value)) session_.Set(key, value);
}

QString JobPropertiesWindow::EditorValue(const QString& key, const QString& fallback) const {
  // Reads only through the settings page. A key the page does not answer for comes back as
  // `fallback`.
  return settings_->Value(key, fallback);
}

QWidget* JobPropertiesWindow::BuildSettingsPage() {
  // The page is built over the PPD whose location the server client gives. The tab widget owns it
  // once it is added as a tab.
  settings_ = new SettingsPage(session_, server_.PPDLocation());
  return settings_;
}

QWidget* JobPropertiesWindow::BuildWatermarkPage() {
  watermarks_ = NewWatermarkEditor(session_).release();  // owned by the tab
  // An empty language goes to the editor when there is no settings page, when the page has no
  // model, or when the model gives no language version.
  const char* language = settings_ && settings_->model() ? settings_->model()->LanguageVersion() : nullptr;
  watermarks_->SetLanguage(language ? language : "");
  return watermarks_;
}

QWidget* JobPropertiesWindow::BuildPrinterPage() {
  // The report is taken from the server once, when the page is built. The settings model, or null,
  // is used only to turn paper keywords into the PPD's names.
  auto* page = new PrinterPage(PrinterReport::From(server_, session_.TwoWay()), settings_ != nullptr ? settings_->model() : nullptr);
  // Stays null when the server listed no presets, since the page then builds no preset box.
  // ApplyPreset checks for that.
  presets_ = page->presetList();
  if (page->applyButton()) connect(page->applyButton(), &QPushButton::clicked, this, &JobPropertiesWindow::ApplyPreset);
  return page;
}

void JobPropertiesWindow::ApplyPreset() {
  if (presets_ == nullptr) return;
  QString name = presets_->currentText();
  // An unknown name or an empty reply leaves every setting as it was.
  std::optional<PresetSettings> preset = server_.Preset(name);
  if (!preset) return;
  for (const auto& [k, v] : preset->jp) {
    // Keys the administrator locked keep their value. Every other key of the preset goes through
    // the editor first and falls back to the session.
    if (session_.readOnly.count(k) == 0) SetEditorValue(k, v);
  }
  // The preset's name is written to the session directly, and also offered to the editor, so both
  // hold the same name.
  session_.Set("PresetName", name);
  SetEditorValue("PresetName", name);
}

void JobPropertiesWindow::StoreInto(ModuleSession& session) const {
  // Every setting goes back, as the user left it.
  settings_->StoreInto(session);
  StoreWatermarks(*watermarks_, session);
}

}  // namespace orlixjp
