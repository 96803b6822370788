// The JP module's window as the widget tests reach it: it runs modally
// inside the module, and the module carries its own copy of the widget
// classes, so its parts are found by object name.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs `steps` on the module's window once it is up (inside its modal run).
// The window is found by name; a failure in `steps` is reported after the
// run (QtTest's checks return from the lambda only).
inline void WhenWindowOpens(std::function<void(QWidget*)> steps) {
  QTimer::singleShot(10, [steps] {
    QWidget* window = QApplication::activeModalWidget();
    if (window && window->objectName() == "jobPropertiesWindow") {
      steps(window);
      return;
    }
    WhenWindowOpens(steps);  // not up yet
  });
}

// A widget of the window's settings view by the keyword it edits.
template <typename T>
T* SettingWidget(QWidget* window, const char* keyword) {
  QWidget* view = window->findChild<QWidget*>("jobSettingsView");
  return view ? view->findChild<T*>(keyword) : nullptr;
}
