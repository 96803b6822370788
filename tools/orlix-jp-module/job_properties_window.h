// The full job-properties window: the job settings grouped as the queue's
// PPD groups them (a widget per kind of option), the watermark list, and
// what the printer reports (trays and their paper, toner levels, server
// facts and features, server presets).
#pragma once

#include <QDialog>
#include <QMap>

#include "module_session.h"
#include "server_data_client.h"

class QComboBox;
class QListWidget;
class QTabWidget;
class QWidget;

namespace orlixjp {

class JobPropertiesWindow : public QDialog {
  Q_OBJECT

 public:
  JobPropertiesWindow(ModuleSession& session, const QString& title, QWidget* parent = nullptr);

  // The edited settings and watermarks into the session (on acceptance).
  void StoreInto(ModuleSession& session) const;

 private slots:
  void ApplyPreset();
  void AddWatermark();
  void RemoveWatermark();

 private:
  QWidget* BuildSettingsPage();
  QWidget* BuildWatermarkPage();
  QWidget* BuildPrinterPage();
  // The widget that edits `key`, made for the PPD option's kind.
  QWidget* EditorFor(const QString& key, const QString& value, void* option);
  void SetEditorValue(const QString& key, const QString& value);
  QString EditorValue(const QString& key, const QString& fallback) const;

  ModuleSession& session_;
  ServerDataClient server_;
  QMap<QString, QWidget*> editors_;  // setting key -> its widget
  QListWidget* watermarks_ = nullptr;
  QComboBox* presets_ = nullptr;
};

}  // namespace orlixjp
