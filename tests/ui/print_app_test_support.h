// What the tests of the print app share: the pane's shortcut menus and a
// print system that never stops and completes every job at once.
#pragma once

#include <QComboBox>
#include <atomic>
#include <chrono>
#include <string>

#include "panel/ui_panel.h"
#include "ui/print_app_window.h"
#include "ui/qt_panel_view.h"
#include "ui/quick_access_pane.h"

namespace orlix::uitest {

// The pane's pop-up menu for the shortcut `keyword` of the current panel;
// null when the pane has none.
inline QComboBox* ShortcutCombo(ui::QtPanelView* view, const char* keyword) {
  const auto& shortcuts = UI_Panel::Current()->Tree().shortcuts;
  for (std::size_t i = 0; i < shortcuts.size(); ++i)
    if (shortcuts[i].keyword == keyword)
      return qobject_cast<QComboBox*>(view->pane()->controlWithTag(static_cast<int>(i)));
  return nullptr;
}

// The print app's view of a print system whose queues never stop and whose
// jobs complete as soon as they are waited for.
inline void JobsCompleteAtOnce(ui::PrintAppWindow::Services& services) {
  services.wait = [](int, std::chrono::steady_clock::time_point, const std::atomic<bool>*) {
    return JobWait{JobWaitOutcome::kEnded, JobEnd{9, ""}, ""};
  };
  services.queueState = [](const std::string&) { return ui::QueueState{}; };
}

}  // namespace orlix::uitest
