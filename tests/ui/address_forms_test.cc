// The printer address as the panel shows it: filled in from the queue's
// device URI, every form the queue's command processor takes accepted by
// the address dialog and the others refused, and the two-way alert a
// window of its own that hides none of the panel's fields.
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <fstream>

#include "panel/bonjour_module_controller.h"
#include "panel/pde_data.h"
#include "ui/address_dialog.h"
#include "ui/queue_host.h"
#include "panel_test_support.h"
#include "print_app_test_support.h"
#include "ui_test_support.h"

using namespace orlix;
using orlix::ui::QtPanelView;

class AddressFormsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<uitest::PanelFixture> f_;
  QtPanelView* view() { return &f_->view_; }

  void OpenWith(const char* deviceUri) {
    f_ = std::make_unique<uitest::PanelFixture>();
    f_->host_.printer().SetDeviceURI(deviceUri);
    QVERIFY(f_->Open());
    view()->show();
    QVERIFY(QTest::qWaitForWindowExposed(view()));
  }

 private slots:
  void cleanup() { f_.reset(); }

  void filledInFromTheDeviceUri_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("address");
    QTest::newRow("ipp, own port") << "ipp://127.0.0.1:24238/ipp/print" << "127.0.0.1:24238";
    QTest::newRow("ipps, usual port") << "ipps://print.example/ipp/print" << "print.example";
    QTest::newRow("http") << "http://print.example:8080/ipp" << "print.example:8080";
    QTest::newRow("ipp, IPv6") << "ipp://[fe80::1]:8631/ipp/print" << "[fe80::1]:8631";
    QTest::newRow("socket") << "socket://192.168.4.20:9100" << "192.168.4.20";
    QTest::newRow("lpd") << "lpd://print.example/queue" << "print.example";
    QTest::newRow("usb") << "usb://Orlix/X7500" << "";
  }
  // A queue no address was entered for: the pane and the dialog show the
  // server the queue prints to, in a form the dialog accepts.
  void filledInFromTheDeviceUri() {
    QFETCH(QString, uri);
    QFETCH(QString, address);
    OpenWith(uri.toUtf8().constData());
    QCOMPARE(view()->printerAddressField()->text(), address);
    QCOMPARE(view()->addressDialog()->addressField()->text(), address);
    QCOMPARE(QString::fromStdString(f_->panel_->GetPDEDataPtr()->GetTandemPrinterAddress()), address);
  }

  // orlixpde-print on a queue whose server listens on its own port: the
  // pane shows the address, "Change..." opens the dialog with it, and the
  // dialog takes it back as it stands.
  void addressDialogOfOrlixpdePrint() {
    f_ = std::make_unique<uitest::PanelFixture>();
    const std::string document = f_->dir_ + "/doc.ps";
    std::ofstream(document) << "%!PS\nshowpage\n";
    const ui::QueueInfo queue{"Orlix", "Orlix X7500 PS", "ipp://127.0.0.1:24238/ipp/print", f_->ppd_path_};
    ui::PrintAppWindow::Services services;
    services.queues = [&] { return std::vector<ui::QueueInfo>{queue}; };
    services.host = [&](ui::QueueInfo q, const std::string& folder) -> std::unique_ptr<Host> {
      return std::make_unique<ui::QueueHost>(q, folder);
    };
    services.submit = [](const std::string&, const std::string&, const std::string&, const ui::JobOptions&) {
      return SubmittedJob{1, ""};
    };
    uitest::JobsCompleteAtOnce(services);
    ui::PrintAppWindow app(QString::fromStdString(document), services);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QVERIFY(app.panel());
    QCOMPARE(app.panelView()->printerAddressField()->text(), QString("127.0.0.1:24238"));
    QString shown;
    bool alerted = false;
    QObject::connect(app.panelView(), &QtPanelView::alertShown, app.panelView(), [&](QWidget* alert) {
      alerted = true;
      QTimer::singleShot(0, alert, [alert] { alert->close(); });
    });
    uitest::OnModal(app.panelView(), PanelWindow::kAddressDialog, [&] {
      ui::AddressDialog* dialog = app.panelView()->addressDialog();
      shown = dialog->addressField()->text();
      if (!dialog->twoWayBox()->isChecked()) QTest::mouseClick(dialog->twoWayBox(), Qt::LeftButton);
      QCoreApplication::processEvents();
      uitest::Screenshot(dialog, "printer-address");
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(app.panelView()->changeAddressButton(), Qt::LeftButton);
    QCOMPARE(shown, QString("127.0.0.1:24238"));
    QVERIFY(!alerted);
    QVERIFY(!app.panelView()->addressDialog()->isVisible());
    QVERIFY(app.panel()->GetPDEDataPtr()->isBIDIEnabled());
    QCOMPARE(app.panel()->GetPDEDataPtr()->GetTandemPrinterAddress(), std::string("127.0.0.1:24238"));
  }

  void formsThroughTheDialog_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("host") << "printserver" << true;
    QTest::newRow("host:port") << "print.example:8631" << true;
    QTest::newRow("IPv4:port") << "127.0.0.1:24238" << true;
    QTest::newRow("[IPv6]:port") << "[fe80::1]:631" << true;
    QTest::newRow("[IPv6]") << "[2001:db8::7]" << true;
    QTest::newRow("underscore") << "print_server" << false;
    QTest::newRow("port 0") << "10.0.0.1:0" << false;
    QTest::newRow("port too high") << "10.0.0.1:70000" << false;
    QTest::newRow("bare IPv6") << "fe80::1" << false;
    QTest::newRow("URI") << "ipp://10.0.0.1" << false;
  }
  // Typed into the panel's address dialog and confirmed with OK, as a
  // person does: an accepted form is remembered and shown in the pane with
  // two-way on; a refused one brings the alert and the dialog stays open.
  void formsThroughTheDialog() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    OpenWith("ipp://10.1.2.3/queues/orlix");
    QString alertTitle;
    bool stayedOpen = false;
    uitest::OnModal(view(), PanelWindow::kAddressDialog, [&] {
      ui::AddressDialog* dialog = view()->addressDialog();
      if (!dialog->twoWayBox()->isChecked()) QTest::mouseClick(dialog->twoWayBox(), Qt::LeftButton);
      QLineEdit* field = dialog->addressField();
      field->selectAll();
      QTest::keyClick(field, Qt::Key_Delete);
      QTest::keyClicks(field, typed);
      auto* connection = new QMetaObject::Connection;
      *connection = QObject::connect(view(), &QtPanelView::alertShown, view(), [&, connection](QWidget* alert) {
        QObject::disconnect(*connection);
        delete connection;
        auto* box = qobject_cast<QMessageBox*>(alert);
        alertTitle = box->text();
        QTimer::singleShot(0, box, [box] { box->findChild<QPushButton*>("defaultButton")->click(); });
      });
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
      stayedOpen = dialog->isVisible();
      if (stayedOpen) QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(view()->changeAddressButton(), Qt::LeftButton);
    PDEData& data = *f_->panel_->GetPDEDataPtr();
    if (accepted) {
      QVERIFY2(alertTitle.isEmpty(), qPrintable(alertTitle));
      QVERIFY(!stayedOpen);
      QCOMPARE(view()->printerAddressField()->text(), typed);
      QCOMPARE(QString::fromStdString(data.GetTandemPrinterAddress()), typed);
      QVERIFY(data.isBIDIEnabled());
    } else {
      QCOMPARE(alertTitle, QString("You have entered an invalid IP Address or DNS Name"));
      QVERIFY(stayedOpen);
      QCOMPARE(QString::fromStdString(data.GetTandemPrinterAddress()), QString("10.1.2.3"));
    }
  }

  // The two-way error alert is a modal window of its own, framed by the
  // window system, beside the panel: the printer name and address rows it
  // is about stay in view.
  void twoWayAlertIsAWindowBesideThePanel() {
    OpenWith("ipp://10.1.2.3/queues/orlix");
    const QRect screen = view()->screen()->availableGeometry();
    view()->window()->resize(520, 300);
    view()->window()->move(screen.topLeft() + QPoint(10, 10));
    QCoreApplication::processEvents();
    QRect panel, alert;
    bool ownWindow = false, modal = false, framed = false;
    QString title;
    auto* connection = new QMetaObject::Connection;
    *connection = QObject::connect(view(), &QtPanelView::alertShown, view(), [&, connection](QWidget* shown) {
      QObject::disconnect(*connection);
      delete connection;
      // Looked at once it is up and placed.
      QTimer::singleShot(100, shown, [&, shown] {
        ownWindow = shown->isWindow() && shown->window() != view()->window();
        modal = shown->isModal();
        framed = !(shown->windowFlags() & Qt::FramelessWindowHint) &&
                 (shown->windowFlags() & Qt::WindowType_Mask) == Qt::Dialog;
        panel = view()->window()->frameGeometry();
        alert = shown->frameGeometry();
        title = qobject_cast<QMessageBox*>(shown)->text();
        shown->findChild<QPushButton*>("alternateButton")->click();
      });
    });
    QVERIFY(!f_->panel_->showBiDiError());  // Cancel
    QCOMPARE(title, QString("Two-Way Communication with the Orlix controller cannot be established"));
    QVERIFY(ownWindow);
    QVERIFY(modal);
    QVERIFY(framed);
    QVERIFY2(!alert.intersects(panel), qPrintable(QString("alert %1,%2 %3x%4 over the panel %5,%6 %7x%8")
                                                      .arg(alert.x()).arg(alert.y()).arg(alert.width()).arg(alert.height())
                                                      .arg(panel.x()).arg(panel.y()).arg(panel.width()).arg(panel.height())));
  }
};

QTEST_MAIN(AddressFormsTest)
#include "address_forms_test.moc"
