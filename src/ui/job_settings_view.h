// JobSettingsView: every job setting of an option model, grouped as the PPD
// groups them, one widget per kind of control (a popup button per choice
// list, a check box per Boolean, a text field per job note showing its
// limit, spin boxes for ranges and the custom page size). Choices the constraints forbid are greyed as the user acts;
// typing into a job note follows the note's character rules. Used by the
// full job-properties window and any host that wants the whole list.
#pragma once

#include <QScrollArea>
#include <functional>
#include <map>
#include <set>
#include <string>

class KAVPPD;
class PPDXControl;
class PPDXCustomPageSizeControl;
class QGroupBox;

namespace orlix::ui {

class JobSettingsView : public QScrollArea {
  Q_OBJECT
 public:
  // `model` is not owned and must outlive the view.
  explicit JobSettingsView(KAVPPD* model, QWidget* parent = nullptr);

  // Rebuilds every widget from the model's current values.
  void Reload();
  // Which controls the view shows besides its own rule (visible, not an
  // installable option); null shows them all. Takes effect at Reload.
  void setShownFilter(std::function<bool(const std::string& keyword)> shown) { shown_ = std::move(shown); }
  // Controls the administrator locked: shown, never editable. Takes
  // effect at Reload.
  void setLocked(std::set<std::string> keywords) { locked_ = std::move(keywords); }
  // The widget of the control with `keyword` ("*VXDuplex"), or null.
  QWidget* widgetFor(const std::string& keyword) const;
  // The group box a control's widget sits in, or null.
  QGroupBox* groupOf(const std::string& keyword) const;

 signals:
  // The user changed the setting of `keyword`.
  void settingChanged(const QString& keyword);

 private:
  QWidget* MakeWidget(PPDXControl* control, QWidget* parent);
  void ApplyConstraints();
  void SyncCustomSize(PPDXCustomPageSizeControl* size, QWidget* widget);

  KAVPPD* model_;
  std::map<std::string, QWidget*> widgets_;
  std::map<std::string, PPDXControl*> controls_;  // the control each widget edits
  std::map<std::string, QGroupBox*> groups_;
  std::function<bool(const std::string&)> shown_;
  std::set<std::string> locked_;
  bool syncing_ = false;
};

}  // namespace orlix::ui
