/*
 * Builds warning alerts from AlertText and shows them three ways: modally with RunAlert, as a
 * self-deleting window-modal sheet with ShowSheet, or as a notice with ShowNotice. Each one shown
 * on a window gets a PlaceWhenShown filter. When the alert is shown, the filter defers a move
 * beside the owner's window until the alert's size is final. ShowNoticesOn routes NoticeUser's
 * notices to ShowNotice for as long as the returned handler lives. The last three functions supply
 * the texts of the two-way and address alerts.
 */
#include "ui/alerts.h"

#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "ui/ui_text.h"

namespace orlix::ui {

QMessageBox* MakeAlert(const AlertText& text, QWidget* parent) {
  auto* box = new QMessageBox(parent);
  box->setObjectName("orlixAlert");
  box->setIcon(QMessageBox::Warning);
  box->setText(text.title);
  box->setInformativeText(text.text);
  QPushButton* def = box->addButton(text.defaultButton, QMessageBox::AcceptRole);
  def->setObjectName("defaultButton");
  // Without an alternate text the box has only the default button.
  if (!text.alternateButton.isEmpty())
    box->addButton(text.alternateButton, QMessageBox::RejectRole)->setObjectName("alternateButton");
  box->setDefaultButton(def);
  return box;
}

namespace {

// Moves the shown `alert` off the window of `owner` (see PlaceClearOf).
void MoveClearOf(QWidget* alert, QWidget* owner) {
  QWidget* window = owner->window();
  QScreen* screen = window->screen();
  // A hidden owner window or a window without a screen leaves the alert where the window system
  // put it.
  if (screen == nullptr || !window->isVisible()) return;
  const QSize size = alert->frameGeometry().size();
  const QRect taken = window->frameGeometry();
  const QRect room = screen->availableGeometry();
  constexpr int kGap = 12;
  // When the alert is larger than the room (high below low), the position is pinned to the room's
  // low edge instead of clamping to an empty range.
  auto along = [](int wanted, int low, int high) { return high < low ? low : std::clamp(wanted, low, high); };
  // The alert is centred on the window along the other axis, then kept inside the available screen
  // area. Example: room 0 to 1919 wide, alert 400 wide, window centred at x 100 gives a wanted x
  // of -100, which is clamped to 0.
  const int x = along(taken.center().x() - size.width() / 2, room.left(), room.right() + 1 - size.width());
  const int y = along(taken.center().y() - size.height() / 2, room.top(), room.bottom() + 1 - size.height());
  // Candidates are tried in the order below, above, right and left, each 12 pixels clear of the
  // frame; the +1 comes from QRect's right and bottom being inclusive.
  const QPoint sides[] = {{x, taken.bottom() + 1 + kGap},
                          {x, taken.top() - kGap - size.height()},
                          {taken.right() + 1 + kGap, y},
                          {taken.left() - kGap - size.width(), y}};
  // The first candidate that fits fully on the screen wins; if none fits the alert is not moved.
  for (const QPoint& corner : sides) {
    if (room.contains(QRect(corner, size))) {
      alert->move(corner);
      return;
    }
  }
}

// Places its alert once the alert is shown, when its size is final.
class PlaceWhenShown : public QObject {
 public:
  // Parented to the alert, so the filter is deleted with it.
  PlaceWhenShown(QWidget* alert, QWidget* owner) : QObject(alert), owner_(owner) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* alert = static_cast<QWidget*>(watched);
      QPointer<QWidget> owner = owner_;
      // Deferring with a zero-delay timer lets the show finish so the frame size is final; with
      // the alert as context, the call is dropped if the alert is deleted first.
      QTimer::singleShot(0, alert, [alert, owner] {
        if (owner) MoveClearOf(alert, owner);
      });
    }
    // The Show event still reaches the alert.
    return false;
  }

 private:
  QPointer<QWidget> owner_;
};

}  // namespace

void PlaceClearOf(QWidget* alert, QWidget* owner) {
  if (alert == nullptr || owner == nullptr) return;
  alert->installEventFilter(new PlaceWhenShown(alert, owner));
}

AlertAnswer RunAlert(const AlertText& text, QWidget* parent) {
  QMessageBox* box = MakeAlert(text, parent);
  PlaceClearOf(box, parent);
  box->exec();
  // A box closed without any of its buttons has no clicked button; its role is then not
  // AcceptRole, so the answer is kAlternate.
  AlertAnswer answer = box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole
                           ? AlertAnswer::kDefault
                           : AlertAnswer::kAlternate;
  // RunAlert sets no delete-on-close, so it deletes the box once the answer is read.
  delete box;
  return answer;
}

QMessageBox* ShowSheet(const AlertText& text, QWidget* window, std::function<void(AlertAnswer)> done) {
  QMessageBox* box = MakeAlert(text, window);
  box->setWindowModality(Qt::WindowModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  PlaceClearOf(box, window);
  // The handler runs on finished, before delete-on-close removes the box, so clickedButton is
  // still readable there.
  QObject::connect(box, &QMessageBox::finished, box, [box, done] {
    if (done)
      done(box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole ? AlertAnswer::kDefault
                                                                            : AlertAnswer::kAlternate);
  });
  // open returns at once; the window stays usable behind the sheet apart from its modality.
  box->open();
  return box;
}

QMessageBox* ShowNotice(const QString& text, QWidget* window) {
  // A hidden or null window would make a window-modal sheet pointless, so the notice then becomes
  // a parentless, non-modal box and is not placed.
  const bool onWindow = window != nullptr && window->isVisible();
  QMessageBox* box = MakeAlert({Text("NOTICE", "Orlix Features"), text, Text("OK", "OK"), {}}, onWindow ? window : nullptr);
  box->setWindowModality(onWindow ? Qt::WindowModal : Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  if (onWindow) PlaceClearOf(box, window);
  box->open();
  return box;
}

std::unique_ptr<ScopedUserNoticeHandler> ShowNoticesOn(QWidget* window) {
  // The guarded pointer turns null when the window is destroyed, after which notices appear as
  // boxes of their own.
  QPointer<QWidget> target(window);
  return std::make_unique<ScopedUserNoticeHandler>(
      [target](std::string_view text) { ShowNotice(QString::fromUtf8(text.data(), static_cast<int>(text.size())), target.data()); });
}

AlertText TwoWayErrorAlert() {
  return {BidiText("BIDI_SPOOLER_DELAY_S",
                   "Two-Way Communication with the Orlix controller cannot be established"),
          BidiText("BIDI_SPOOLER_DELAY_L",
                   "Select Continue to access Orlix options without Two-Way Communication. "
                   "Select Cancel to exit and try your connection again later."),
          BidiText("CONTINUE", "Continue"), BidiText("CANCEL", "Cancel")};
}

AlertText AddressMissingAlert() {
  return {BidiText("IP_NOT_CONFIG", "The IP Address or DNS Name must be assigned."),
          BidiText("PRESS_OKAY", "Press OK to enter a new IP Address or DNS Name."),
          BidiText("OK", "OK"), {}};
}

AlertText AddressInvalidAlert() {
  return {BidiText("INVALID_IP_ADDRESS", "You have entered an invalid IP Address or DNS Name"),
          BidiText("PRESS_OKAY", "Press OK to enter a new IP Address or DNS Name."),
          BidiText("OK", "OK"), {}};
}

}  // namespace orlix::ui
