// Alerts of the panel and its dialogs: run modally, or shown as a sheet on
// a window (window-modal, the window stays open behind it).
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

namespace orlix::ui {

struct AlertText {
  QString title;
  QString text;
  QString defaultButton;    // e.g. "OK", "Continue"
  QString alternateButton;  // empty: one button
};

enum class AlertAnswer { kDefault, kAlternate };

// Builds the alert box (object name "orlixAlert"); the caller owns it.
QMessageBox* MakeAlert(const AlertText& text, QWidget* parent);
// Runs the alert modally and answers the button chosen.
AlertAnswer RunAlert(const AlertText& text, QWidget* parent);
// Shows the alert as a sheet on `window`; `done` (optional) gets the answer.
// The box deletes itself when closed.
QMessageBox* ShowSheet(const AlertText& text, QWidget* window,
                       std::function<void(AlertAnswer)> done = {});

// The two-way error alert ("BidiStrings"): Continue or Cancel.
AlertText TwoWayErrorAlert();
// The address alerts: nothing entered, or a character that may not stand.
AlertText AddressMissingAlert();
AlertText AddressInvalidAlert();

}  // namespace orlix::ui
