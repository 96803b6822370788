// The whole panel as widgets, driven by the panel's own behaviour: the
// quick-access pane, the customization dialog, the address dialog with its
// alerts, the compact layout and the popup job-notes prompt at print time.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "jobticket/model_lookup.h"
#include "panel/bonjour_module_controller.h"
#include "panel/ppd_tree.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ui/address_dialog.h"
#include "ui/customize_dialog.h"
#include "ui/popup_job_notes_window.h"
#include "ui/quick_access_pane.h"
#include "ui/service_browser.h"
#include "panel_test_support.h"
#include "ui_test_support.h"

using namespace orlix;
using orlix::ui::QtPanelView;

namespace {
// Answers the next alert with button `index` (0 default).
void OnAlert(QtPanelView* view, int index, QString* title = nullptr) {
  // The connection is on the heap so the handler can disconnect itself after the first alert and
  // free it; only that single alert is answered.
  auto* connection = new QMetaObject::Connection;
  *connection = QObject::connect(view, &QtPanelView::alertShown, view, [=](QWidget* alert) {
    QObject::disconnect(*connection);
    delete connection;
    auto* box = qobject_cast<QMessageBox*>(alert);
    if (title) *title = box->text();
    // The click is queued so it lands inside the message box's own run; index 0 presses the
    // default button and any other index presses the alternate one.
    QTimer::singleShot(0, box, [box, index] {
      box->findChild<QPushButton*>(index == 0 ? "defaultButton" : "alternateButton")->click();
    });
  });
}
}  // namespace

// A browse source the test feeds by hand.
class ManualBrowser : public ui::ServiceBrowser {
 public:
  // These counters are read by the browse test to check that the dialog started and stopped this
  // source.
  int starts = 0;
  int stops = 0;
  void Start() override { ++starts; }
  void Stop() override { ++stops; }
  // All printers are added first and changed is emitted only once, so the dialog sees the whole
  // batch at one time.
  void Found(const std::vector<ui::BrowsedPrinter>& printers) {
    for (const auto& p : printers) Add(p);
    emit changed();
  }
};

using uitest::OnModal;

class PanelViewTest : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<uitest::PanelFixture> f_;
  QtPanelView* view() { return &f_->view_; }
  QWidget* Shortcut(const char* keyword) { return f_->Shortcut(keyword); }

 private slots:
  void init() {
    f_ = std::make_unique<uitest::PanelFixture>();
    QVERIFY(f_->Open());
    view()->show();
    QVERIFY(QTest::qWaitForWindowExposed(view()));
  }
  void cleanup() { f_.reset(); }

  void panelShowsPrinterAndShortcuts() {
    QCOMPARE(view()->printerNameField()->text(), QString("Orlix X7500 PS"));
    QVERIFY(view()->printerAddressField()->isReadOnly());
    auto* duplex = qobject_cast<QComboBox*>(Shortcut("*VXDuplex"));
    QVERIFY(duplex);
    auto* pageSize = qobject_cast<QComboBox*>(Shortcut("*PageSize"));
    // The page size shortcut may not exist; when it does, it must be disabled.
    if (pageSize) QVERIFY(!pageSize->isEnabled());
    uitest::Screenshot(view(), "panel");

    // Item 1 of the duplex shortcut maps to the PPD choice DuplexNoTumble.
    uitest::ChooseComboItem(duplex, 1);
    QCOMPARE(f_->Value("*VXDuplex"), std::string("DuplexNoTumble"));
    // The pane follows: the choice stays shown after the panel redrew it.
    auto* again = qobject_cast<QComboBox*>(Shortcut("*VXDuplex"));
    QCOMPARE(again->currentIndex(), 1);
  }

  void noteTypedThroughThePanel() {
    auto* notes = qobject_cast<QLineEdit*>(Shortcut("*Notes1"));
    QVERIFY(notes);
    // The click gives the field focus before typing; each key updates the control, and the field
    // must still hold focus afterwards.
    QTest::mouseClick(notes, Qt::LeftButton);
    QTest::keyClicks(notes, "Room 4.12");
    QCOMPARE(notes->text(), QString("Room 4.12"));
    QCOMPARE(f_->Value("*Notes1"), std::string("Room 4.12"));
    QVERIFY(notes->hasFocus());
  }

  void customizeRemovesAShortcut() {
    std::size_t before = f_->panel_->GetUI_PanelPtr()->Tree().shortcuts.size();
    // At least two shortcuts are needed so the removal leaves a list that can still be compared
    // and searched.
    QVERIFY(before >= 2);
    std::string first = f_->panel_->GetUI_PanelPtr()->Tree().shortcuts.front().keyword;
    OnModal(view(), PanelWindow::kCustomizationDialog, [this] {
      ui::CustomizeDialog* dialog = view()->customizeDialog();
      QTableWidget* table = dialog->table();
      QRect first = table->visualItemRect(table->item(0, 0));
      // Clicking the centre of the first cell selects row 0, and the first row cannot move up.
      QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, first.center());
      QVERIFY(!dialog->moveUpButton()->isEnabled());
      uitest::Screenshot(dialog, "customize-dialog-panel");
      QTest::mouseClick(dialog->removeButton(), Qt::LeftButton);
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(view()->customizeButton(), Qt::LeftButton);
    // The first shortcut is gone (and so is any that names no pane control).
    QVERIFY(f_->panel_->GetUI_PanelPtr()->Tree().shortcuts.size() < before);
    for (const auto& s : f_->panel_->GetUI_PanelPtr()->Tree().shortcuts) QVERIFY(s.keyword != first);
    QVERIFY(!Shortcut(first.c_str()));
    QVERIFY(!view()->customizeDialog()->isVisible());
  }

  void customizeCancelKeepsTheList() {
    auto before = f_->panel_->GetUI_PanelPtr()->Tree().shortcuts.size();
    OnModal(view(), PanelWindow::kCustomizationDialog, [this] {
      ui::CustomizeDialog* dialog = view()->customizeDialog();
      // Defaults changes the list inside the dialog only; Escape discards it, so the panel keeps
      // its size.
      QTest::mouseClick(dialog->defaultsButton(), Qt::LeftButton);
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(view()->customizeButton(), Qt::LeftButton);
    QCOMPARE(f_->panel_->GetUI_PanelPtr()->Tree().shortcuts.size(), before);
  }

  void addressDialogRefusesABadAddress() {
    QString alertTitle;
    OnModal(view(), PanelWindow::kAddressDialog, [this, &alertTitle] {
      ui::AddressDialog* dialog = view()->addressDialog();
      dialog->twoWayBox()->setChecked(true);
      QLineEdit* field = dialog->addressField();
      field->selectAll();
      QTest::keyClicks(field, "print_server");
      // The alert appears during the OK click, so the answer is registered just before that click.
      OnAlert(view(), 0, &alertTitle);
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
      QVERIFY(dialog->isVisible());  // still open after the alert
      field->selectAll();
      QTest::keyClicks(field, "10.20.30.40");
      uitest::Screenshot(dialog, "address-dialog-panel");
      // The second OK, with a valid address, closes the dialog and puts the address into the
      // panel's field.
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(view()->changeAddressButton(), Qt::LeftButton);
    QCOMPARE(alertTitle, QString("You have entered an invalid IP Address or DNS Name"));
    QCOMPARE(view()->printerAddressField()->text(), QString("10.20.30.40"));
    QVERIFY(!view()->addressDialog()->isVisible());
  }

  void browseFillsThePanelsAddressList() {
    // The browse source the view starts when the address dialog opens; what
    // it finds goes to the panel's dialog logic, which keeps and sorts it.
    auto owned = std::make_unique<ManualBrowser>();
    ManualBrowser* browser = owned.get();
    // The browser is handed over before the dialog opens, so opening it starts this source exactly
    // once.
    view()->addressDialog()->setBrowser(std::move(owned));
    int shown = -1;
    std::vector<BrowseRow> kept;
    OnModal(view(), PanelWindow::kAddressDialog, [&] {
      // Two printers arrive unsorted; both rows appear in the table and both are kept by the
      // panel's controller.
      browser->Found({{"orlix-b", "10.0.0.20", ""}, {"orlix-a", "10.0.0.3", ""}});
      shown = view()->addressDialog()->browseTable()->rowCount();
      kept = f_->panel_->GetUI_PanelPtr()->GetsBonjourModuleController()->browseList();
      QTest::mouseClick(view()->addressDialog()->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(view()->changeAddressButton(), Qt::LeftButton);
    QCOMPARE(browser->starts, 1);
    QCOMPARE(shown, 2);
    QCOMPARE(kept.size(), size_t(2));
    QVERIFY(browser->stops > 0);  // closing the dialog ends the browse
  }

  void compactLayout() {
    int paneY = view()->pane()->y();
    int height = view()->height();
    f_->panel_->enableCustomizedViewForDMT();
    QVERIFY(!view()->customizeButton()->isVisible());
    QVERIFY(!view()->findChild<QLabel*>("quickAccessLabel")->isVisible());
    // Hiding the customize button and the label shifts the pane up by 35 pixels and shrinks the
    // view by the same amount; a pane at y 120 moves to 85.
    QCOMPARE(view()->pane()->y(), paneY - 35);
    QCOMPARE(view()->height(), height - 35);
    uitest::Screenshot(view(), "panel-compact");
  }

  // A wait that lasts shows the user a progress dialog whose Cancel ends it
  // at once, without the two-way error alert.
  void aLongWaitCanBeCancelled() {
    PanelWaitBounds slow = PanelWaits();
    // A 10 ms step and 60 s limits mean that, before the 20 s bound checked below, only Cancel can
    // end the wait.
    slow.connectionErrorStepMs = 10;
    slow.connectionErrorLimitMs = slow.connectionErrorOverrideLimitMs = 60000;
    ScopedPanelWaits waits(slow);
    bool visibleWhenCancelled = false;
    QObject::connect(view(), &QtPanelView::waitShown, view(), [&](QProgressDialog* dialog) {
      // After 800 ms the dialog must still be visible; its only push button is Cancel.
      QTimer::singleShot(800, dialog, [&visibleWhenCancelled, dialog] {
        visibleWhenCancelled = dialog->isVisible();
        if (QPushButton* cancel = dialog->findChild<QPushButton*>()) cancel->click();
      });
    });
    bool alerted = false;
    QObject::connect(view(), &QtPanelView::alertShown, view(), [&alerted](QWidget* alert) {
      alerted = true;
      QTimer::singleShot(0, alert, [alert] { alert->close(); });
    });
    QElapsedTimer timer;
    timer.start();
    // The file never appears, so the wait returns false; returning within 20 s shows that Cancel
    // ended it.
    QVERIFY(!f_->panel_->WaitForFileToBeCreated("orlix", f_->dir_ + "/never.txt"));
    QVERIFY(timer.elapsed() < 20000);
    QVERIFY(visibleWhenCancelled);
    QVERIFY(!alerted);
    // The wait dialog is gone once the wait ends.
    QVERIFY(!view()->findChild<QProgressDialog*>("orlixWait"));
  }

  void popupJobNotesAskedAtPrintTime() {
    // Job tracking on with the account setting at 1 makes shouldPrint ask for the job notes in a
    // modal window.
    static_cast<PPDXBooleanControl*>(f_->Control("*VXDisplayJobTracking"))->SetValue(true);
    static_cast<PPDXPopupControl*>(f_->Control("*VXAccountSetting"))->SetValue(1);
    bool asked = false;
    OnModal(view(), PanelWindow::kPopupJobNotes2, [this, &asked] {
      asked = true;
      ui::PopupJobNotesWindow* w = view()->popupJobNotesWindow(PanelWindow::kPopupJobNotes2);
      QVERIFY(w);
      QTest::keyClicks(w->rowField(0), "jdoe");
      QTest::keyClicks(w->rowField(1), "1234567890123456");  // the note takes 12
      // Sixteen digits are typed but the field keeps 12, so the stored ID is the first twelve
      // digits.
      QCOMPARE(w->rowText(1).size(), 12);
      uitest::Screenshot(w, "popup-job-notes");
      QTest::mouseClick(w->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    QVERIFY(f_->panel_->shouldPrint());
    QVERIFY(asked);
    QCOMPARE(f_->Value("*VXAcctUser"), std::string("jdoe"));
    QCOMPARE(f_->Value("*VXAcctID"), std::string("123456789012"));
  }

  void popupJobNotesCancelStopsTheJob() {
    static_cast<PPDXBooleanControl*>(f_->Control("*VXDisplayJobTracking"))->SetValue(true);
    static_cast<PPDXPopupControl*>(f_->Control("*VXAccountSetting"))->SetValue(1);
    OnModal(view(), PanelWindow::kPopupJobNotes2, [this] {
      // Escape closes the notes window without accepting it, so shouldPrint refuses the job.
      QTest::keyClick(view()->popupJobNotesWindow(PanelWindow::kPopupJobNotes2), Qt::Key_Escape);
    });
    QVERIFY(!f_->panel_->shouldPrint());
  }

  void keyboardMnemonics() {
    QStringList problems = uitest::ShowAndCheckMnemonics(view());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    // The keys come from the string tables.
    QCOMPARE(view()->findChild<QPushButton*>("fullPropertiesButton")->text(), QString("&Full Properties..."));
  }

  void tabOrderThroughThePanel() {
    view()->changeAddressButton()->setFocus();
    // Focus arrives through the event loop, so the test waits for it before pressing Tab.
    QTRY_VERIFY(view()->changeAddressButton()->hasFocus());
    QTest::keyClick(view()->changeAddressButton(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    // One Tab from the change-address button must land inside the quick-access pane.
    QVERIFY2(focus && view()->pane()->isAncestorOf(focus),
             qPrintable(focus ? focus->objectName() : QString("none")));
  }
};

QTEST_MAIN(PanelViewTest)
#include "panel_view_test.moc"
