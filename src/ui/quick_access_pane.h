// QuickAccessPane: the scrolling area of the panel that shows the shortcuts
// as live controls (a text field per job note, a popup button per popup, a
// check box per Boolean, each with its label and icon). It draws the
// controls it is given and reports what the user does to its handlers;
// BindToController connects it to a CustomizePaneController.
#pragma once

#include <QScrollArea>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "customize/customize_pane_controller.h"

class QLabel;

namespace orlix::ui {

class QuickAccessPane : public QScrollArea {
  Q_OBJECT
 public:
  struct Handlers {
    std::function<void(int tag, int index)> popupChosen;
    std::function<void(int tag, bool on)> checkBoxClicked;
    // Answers the text the field must hold after the edit.
    std::function<std::string(int tag, const std::string& text)> textChanged;
    std::function<void(int tag, const std::string& text)> editingBegan;
  };

  explicit QuickAccessPane(QWidget* parent = nullptr);

  void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
  // Folder the icon paths are relative to.
  void setResourceFolder(const QString& folder) { resource_folder_ = folder; }

  // Where the window has room (the print app), the document is as tall as
  // its rows and the pane asks for that height (HeightForRows), so every
  // shortcut shows without scrolling; up to `maxRows` rows, a scroller
  // beyond. Off by default: the panel's own fixed pane.
  void setFitsRows(int maxRows) { fit_rows_ = maxRows; }
  // The pane height that shows `drawn` controls whole (two per row), at
  // least `minimum`; beyond the row limit the limit's height.
  int HeightForRows(std::size_t drawn, int minimum) const;

  // Draws `controls` anew for a list of `shortcutCount` shortcuts (document
  // height, scroller); the scroll position stays where it was.
  void Draw(const std::vector<PaneControl>& controls, std::size_t shortcutCount);
  // Brings enabled states, values, greyed items and icons in line with
  // `controls` without drawing anew.
  void UpdateStates(const std::vector<PaneControl>& controls);
  // Disables (true) or enables (false) every drawn control.
  void SetAllEnabled(bool enabled);

  // The drawn control with `tag` (a QLineEdit, QComboBox or QCheckBox) and
  // its icon; null when none.
  QWidget* controlWithTag(int tag) const;
  QLabel* iconWithTag(int tag) const;

 signals:
  // The user changed a setting through the pane.
  void settingChanged(int tag);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowIcon(QLabel* icon, const PaneControl& pc);

  Handlers handlers_;
  QString resource_folder_;
  std::map<int, QWidget*> controls_;
  std::map<int, QLabel*> icons_;
  bool syncing_ = false;
  int fit_rows_ = 0;
};

// Lets `controller` (not owned) drive `pane`: draws its controls now and
// after every action, which goes to the controller first.
void BindToController(QuickAccessPane* pane, CustomizePaneController* controller);
// Redraws `pane` from `controller` (drawControlsInTree).
void DrawFromController(QuickAccessPane* pane, CustomizePaneController* controller);

}  // namespace orlix::ui
