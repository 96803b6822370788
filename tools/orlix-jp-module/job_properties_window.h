// The full job-properties window: the job settings in the driver's own
// settings view over an option model of the queue's PPD (grouped as the PPD
// groups them, constraints greyed as the user acts), the settings outside
// the PPD as text, the watermark editor, and
// what the printer reports (trays and their paper, toner levels, server
// facts and features, server presets).
#pragma once

#include <QDialog>
#include <QMap>

#include <memory>

#include "module_session.h"
#include "server_data_client.h"
#include "settings_model.h"

class QComboBox;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace orlixjp {

class SettingsPage;
class WatermarkEditor;

class JobPropertiesWindow : public QDialog {
  Q_OBJECT

 public:
  JobPropertiesWindow(ModuleSession& session, const QString& title, QWidget* parent = nullptr);
  ~JobPropertiesWindow() override;

  // The edited settings and watermarks into the session (on acceptance).
  void StoreInto(ModuleSession& session) const;

 private slots:
  void ApplyPreset();

 private:
  QWidget* BuildSettingsPage();
  QWidget* BuildWatermarkPage();
  QWidget* BuildPrinterPage();
  void SetEditorValue(const QString& key, const QString& value);
  QString EditorValue(const QString& key, const QString& fallback) const;

  ModuleSession& session_;
  ServerDataClient server_;
  SettingsPage* settings_ = nullptr;
  WatermarkEditor* watermarks_ = nullptr;
  QComboBox* presets_ = nullptr;
};

}  // namespace orlixjp
