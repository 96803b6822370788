// The Job Settings page of the job-properties window: every option of the
// queue's PPD in the driver's settings view (the PPD's texts and groups, a
// widget per kind of control, constraints greyed, the administrator's
// locked keys disabled and hidden keys left out), and the settings outside
// the PPD under readable labels (what the panel keeps for itself is not
// listed and goes back as handed over). Without a readable PPD the
// settings are listed as text under a message that says why.
#pragma once

#include <QMap>
#include <QString>
#include <QWidget>
#include <memory>

#include "module_session.h"
#include "settings_model.h"

class QLineEdit;

namespace orlix::ui {
class JobSettingsView;
}

namespace orlixjp {

class SettingsPage : public QWidget {
  Q_OBJECT

 public:
  // Reads the PPD at `ppdPath` (as the plug-in named it) for `session`.
  SettingsPage(const ModuleSession& session, const QString& ppdPath, QWidget* parent = nullptr);
  ~SettingsPage() override;

  // Whether the options are shown with their controls (the PPD was read).
  bool hasModel() const { return model_ != nullptr; }
  // The option model of the PPD, or null.
  KAVPPD* model() const { return model_ ? model_->model() : nullptr; }
  // Sets a setting as a preset does; false when the page shows no such key.
  bool Set(const QString& key, const QString& value);
  // The value to hand back for `key` (`given` when the user left it).
  QString Value(const QString& key, const QString& given) const;
  // The page's settings into `session`: every handed-over key as the user
  // left it, then the options the user changed that were not handed over.
  void StoreInto(ModuleSession& session) const;

 private:
  const ModuleSession& session_;
  std::unique_ptr<SettingsModel> model_;  // null when the PPD cannot be read
  orlix::ui::JobSettingsView* view_ = nullptr;
  QMap<QString, QLineEdit*> others_;  // settings outside the PPD -> their field
};

}  // namespace orlixjp
