// Alerts of the panel and its dialogs: run modally, or shown as a sheet on
// a window (window-modal, the window stays open behind it).
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

#include "util/user_notice.h"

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
// Once `alert` is shown, moves it beside the window of `owner`: below it
// where the screen has room, else above, right or left of it, so that the
// alert hides none of the window's fields; where no side has room it stays
// where the window system put it.
void PlaceClearOf(QWidget* alert, QWidget* owner);
// Runs the alert modally and answers the button chosen.
AlertAnswer RunAlert(const AlertText& text, QWidget* parent);
// Shows the alert as a sheet on `window`; `done` (optional) gets the answer.
// The box deletes itself when closed.
QMessageBox* ShowSheet(const AlertText& text, QWidget* window,
                       std::function<void(AlertAnswer)> done = {});

// Shows a notice (what was not kept or not done) without blocking: a
// window-modal box on `window` when it is visible, else a box of its own.
// The box deletes itself when closed.
QMessageBox* ShowNotice(const QString& text, QWidget* window);
// Makes NoticeUser show its notices with ShowNotice on `window` (while the
// window lives) for the lifetime of the returned object.
std::unique_ptr<ScopedUserNoticeHandler> ShowNoticesOn(QWidget* window);

// The two-way error alert ("BidiStrings"): Continue or Cancel.
AlertText TwoWayErrorAlert();
// The address alerts: nothing entered, or a character that may not stand.
AlertText AddressMissingAlert();
AlertText AddressInvalidAlert();

}  // namespace orlix::ui
