// The popup job-notes windows: layouts 1 to 5 and their typing rule.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ui/popup_job_notes_window.h"
#include "ui_test_support.h"

using orlix::ui::PopupJobNotesWindow;

// Qt Test runs each private slot as one test case; each case builds its own window from the
// factory, so no state passes between cases.
class PopupJobNotesWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void layoutsOneToFive() {
    for (int n = 1; n <= 5; ++n) {
      auto window = PopupJobNotesWindow::getPopupJobNoteWindow(n);
      QVERIFY(window);
      // Layout n has exactly n rows, and its last row's fields carry n twice in their names; for
      // example, layout 3 ends with popupJobNoteVal33 and popupJobNoteSec33.
      QCOMPARE(window->rowCount(), n);
      QVERIFY(window->findChild<QLineEdit*>(QString("popupJobNoteVal%1%2").arg(n).arg(n)));
      QVERIFY(window->findChild<QLineEdit*>(QString("popupJobNoteSec%1%2").arg(n).arg(n)));
      QVERIFY(window->findChild<QCheckBox*>(QString("popupJobNoteLast%1").arg(n)));
    }
    // Counts outside 1 to 5 give no window.
    QVERIFY(!PopupJobNotesWindow::getPopupJobNoteWindow(0));
    QVERIFY(!PopupJobNotesWindow::getPopupJobNoteWindow(6));
  }

  void typingCutToTheNotesLength() {
    auto window = PopupJobNotesWindow::getPopupJobNoteWindow(2);
    // The last argument caps what can be typed: 40 keystrokes leave 32 characters in row 0, and
    // "12345678" leaves "123456" in row 1.
    window->setRow(0, "Account User:", "", false, 32);
    window->setRow(1, "Account PIN:", "", true, 6);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QLineEdit* user = window->rowField(0);
    QLineEdit* pin = window->rowField(1);
    // A plain row's field is named Val and a secret row's field Sec, followed by the layout count
    // and the one-based row number, so row 1 of layout 2 is popupJobNoteSec22.
    QCOMPARE(user->objectName(), QString("popupJobNoteVal21"));
    QCOMPARE(pin->objectName(), QString("popupJobNoteSec22"));
    QCOMPARE(pin->echoMode(), QLineEdit::Password);
    QTest::keyClicks(user, QString(40, 'x'));
    QCOMPARE(user->text().size(), 32);
    QTest::keyClicks(pin, "12345678");
    QCOMPARE(window->rowText(1), QString("123456"));
    // Tab goes from row to row.
    user->setFocus();
    QTest::keyClick(user, Qt::Key_Tab);
    QTRY_VERIFY(pin->hasFocus());
  }

  void keyboardMnemonics() {
    auto window = PopupJobNotesWindow::getPopupJobNoteWindow(2);
    // A note name from the PPD with "&" in it marks no key.
    window->setRow(0, "Cost & Project:", "", false, 32);
    window->setRow(1, "Account PIN:", "", true, 6);
    QStringList problems = orlix::uitest::ShowAndCheckMnemonics(window.get());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    QLabel* label = nullptr;
    for (auto* l : window->findChildren<QLabel*>())
      if (l->buddy() == window->rowField(0)) label = l;
    QVERIFY(label);
    QVERIFY(orlix::uitest::MnemonicOf(label->text()).isNull());
  }

  void okCancelAndTheLastBox() {
    auto window = PopupJobNotesWindow::getPopupJobNoteWindow(1);
    window->setRow(0, "Account Number:", "4711", false, 12);
    window->setLastChecked(false);
    window->setWindowTitle("Accounting");
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    orlix::uitest::Screenshot(window.get(), "popup-job-notes-one-row");
    QSignalSpy always(window.get(), &PopupJobNotesWindow::alwaysClicked);
    // The click lands 8 pixels from the box's left edge at half its height, and one click must
    // emit alwaysClicked exactly once.
    QTest::mouseClick(window->lastBox(), Qt::LeftButton, {}, QPoint(8, window->lastBox()->height() / 2));
    QCOMPARE(always.count(), 1);
    QTest::mouseClick(window->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    QCOMPARE(window->result(), int(QDialog::Accepted));
    // Accepting keeps the value the row was given, "4711".
    QCOMPARE(window->rowText(0), QString("4711"));

    // The same window is shown again so that Cancel can be checked to set Rejected.
    window->show();
    QTest::mouseClick(window->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    QCOMPARE(window->result(), int(QDialog::Rejected));
  }
};

// QTEST_MAIN supplies main, which creates the application object and runs every slot in turn.
QTEST_MAIN(PopupJobNotesWindowTest)
#include "popup_job_notes_window_test.moc"
