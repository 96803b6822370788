// The printer-address dialog: the address checks, two-way on and off,
// browsing with sortable columns.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "panel/printer_address_check.h"
#include "ui/address_dialog.h"
#include "ui_test_support.h"

using namespace orlix;
using orlix::ui::AddressDialog;

// A browse source the test feeds by hand.
class FakeBrowser : public ui::ServiceBrowser {
 public:
  // Counters that let the tests check how often the dialog started and stopped browsing.
  int starts = 0;
  int stops = 0;
  // Start empties what was found before and emits changed, so a restarted browse begins with an
  // empty table.
  void Start() override {
    ++starts;
    Clear();
    emit changed();
  }
  void Stop() override { ++stops; }
  void Announce(const ui::BrowsedPrinter& printer) {
    Add(printer);
    emit changed();
  }
  void Withdraw(const std::string& name) {
    Remove(name);
    emit changed();
  }
  // settled marks the end of the search; the tests expect the dialog's progress bar to hide on it.
  void Settle() { emit settled(); }
};

class AddressDialogTest : public QObject {
  Q_OBJECT
 private:
  // Fields that hold what the dialog reads and remembers through its Store. remembered_ counts
  // remember calls, so a test can prove that Cancel or a refused OK stored nothing.
  std::string address_ = "10.1.2.3";
  bool two_way_ = true;
  int remembered_ = 0;
  std::unique_ptr<AddressDialog> dialog_;

  // The three Store callbacks read and write the fields above, so whatever the dialog remembers is
  // visible to the test. Open waits until the window is exposed because the simulated clicks need
  // a mapped window.
  void Open() {
    AddressDialog::Store store;
    store.address = [this] { return address_; };
    store.twoWay = [this] { return two_way_; };
    store.remember = [this](const std::string& a, bool on) {
      address_ = a;
      two_way_ = on;
      ++remembered_;
    };
    dialog_ = std::make_unique<AddressDialog>(store);
    dialog_->setPanelAddress(QString::fromStdString(address_));
    dialog_->open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
  }
  // Selecting all and deleting first makes the typed text replace the field instead of appending
  // to it. An empty text leaves the field empty.
  void TypeAddress(const QString& text) {
    QLineEdit* field = dialog_->addressField();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
  }

 private slots:
  // Qt Test reuses one object for every test function, so the fields are reset before each one.
  void init() {
    address_ = "10.1.2.3";
    two_way_ = true;
    remembered_ = 0;
  }
  void cleanup() { dialog_.reset(); }

  // Per these rows: an underscore or a blank is a bad character, a port is allowed after IPv4,
  // IPv6 only inside brackets, and empty has its own result.
  void addressCheck_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("check");
    QTest::newRow("dotted numbers") << "192.168.10.20" << int(PrinterAddressCheck::kValid);
    QTest::newRow("host name") << "orlix-7500.example.com" << int(PrinterAddressCheck::kValid);
    QTest::newRow("underscore") << "orlix_7500" << int(PrinterAddressCheck::kBadCharacter);
    QTest::newRow("blank") << "10.0.0 .1" << int(PrinterAddressCheck::kBadCharacter);
    QTest::newRow("IPv4 with port") << "127.0.0.1:24238" << int(PrinterAddressCheck::kValid);
    QTest::newRow("bracketed IPv6 with port") << "[fe80::1]:631" << int(PrinterAddressCheck::kValid);
    QTest::newRow("bare IPv6") << "fe80::1" << int(PrinterAddressCheck::kBadCharacter);
    QTest::newRow("empty") << "" << int(PrinterAddressCheck::kEmpty);
  }
  void addressCheck() {
    QFETCH(QString, address);
    QFETCH(int, check);
    QCOMPARE(int(CheckPrinterAddress(address.toStdString())), check);
  }

  void badAddressKeepsTheDialogOpenWithASheet() {
    Open();
    QCOMPARE(dialog_->addressField()->text(), QString("10.1.2.3"));
    QVERIFY(dialog_->isBIDIEnabled());
    TypeAddress("print_server");
    QTest::mouseClick(dialog_->okButton(), Qt::LeftButton);
    QMessageBox* sheet = dialog_->lastSheet();
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QCOMPARE(sheet->text(), QString("You have entered an invalid IP Address or DNS Name"));
    QVERIFY(dialog_->isVisible());
    uitest::Screenshot(sheet, "address-alert");
    QTest::mouseClick(sheet->findChild<QPushButton*>("defaultButton"), Qt::LeftButton);
    QTRY_VERIFY(!dialog_->lastSheet());
    QVERIFY(dialog_->isVisible());
    QCOMPARE(remembered_, 0);

    TypeAddress("");
    QTest::mouseClick(dialog_->okButton(), Qt::LeftButton);
    QVERIFY(dialog_->lastSheet());
    QCOMPARE(dialog_->lastSheet()->text(), QString("The IP Address or DNS Name must be assigned."));
    dialog_->lastSheet()->close();

    TypeAddress("orlix-7500.local");
    QSignalSpy chosen(dialog_.get(), &AddressDialog::addressChosen);
    QTest::mouseClick(dialog_->okButton(), Qt::LeftButton);
    // Only a valid address gives Accepted, exactly one addressChosen signal and a write to the
    // store.
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(address_, std::string("orlix-7500.local"));
    QVERIFY(two_way_);
  }

  void twoWayOffAcceptsAnEmptyAddress() {
    Open();
    TypeAddress("");
    QVERIFY(dialog_->twoWayBox()->isChecked());
    QTest::mouseClick(dialog_->twoWayBox(), Qt::LeftButton);
    // Unticking two-way reaches the store at once, before any OK. With two-way off, an empty
    // address validates and the browse button is disabled.
    QVERIFY(!dialog_->isBIDIEnabled());
    QVERIFY(!two_way_);
    QVERIFY(dialog_->validatePrinterAddress());
    QVERIFY(!dialog_->configureButton()->isEnabled());
  }

  void cancelPutsThePanelAddressBack() {
    Open();
    TypeAddress("10.9.9.9");
    QTest::mouseClick(dialog_->cancelButton(), Qt::LeftButton);
    // Cancel restores the address given by setPanelAddress and remembers nothing.
    QCOMPARE(dialog_->addressField()->text(), QString("10.1.2.3"));
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    QCOMPARE(remembered_, 0);
  }

  void serviceSuffixesLeftOut() {
    QCOMPARE(AddressWithoutServiceSuffix("Office._printer._tcp.local."), std::string("Office"));
    QCOMPARE(AddressWithoutServiceSuffix("Office._pdl-datastream._tcp.local."), std::string("Office"));
    // Only the _printer._tcp and _pdl-datastream._tcp suffixes are cut; an _ipp name stays whole.
    QCOMPARE(AddressWithoutServiceSuffix("Office._ipp._tcp.local."), std::string("Office._ipp._tcp.local."));
  }

  void keyboardMnemonics() {
    Open();
    QStringList problems = uitest::CheckMnemonics(dialog_.get());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    QCOMPARE(remembered_, 0);  // no button acted
  }

  void browseTableSortsByEitherColumn() {
    Open();
    auto owned = std::make_unique<FakeBrowser>();
    FakeBrowser* browser = owned.get();
    dialog_->setBrowser(std::move(owned));
    QVERIFY(dialog_->configureButton()->isVisible());
    QTest::mouseClick(dialog_->configureButton(), Qt::LeftButton);
    QCOMPARE(browser->starts, 1);
    // The printers arrive while the dialog runs.
    browser->Announce({"orlix-b", "10.0.0.10", "Orlix X7500"});
    browser->Announce({"Orlix-a", "10.0.0.9", "Orlix X5000"});
    browser->Announce({"orlix-C", "9.255.0.1", "Orlix X9000"});
    QTableWidget* table = dialog_->browseTable();
    QVERIFY(table->isVisible());
    QCOMPARE(table->rowCount(), 3);
    QHeaderView* header = table->horizontalHeader();
    // Clicks the middle of a header section, which is what toggles sorting on that column.
    auto click = [&](int column) {
      int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    click(0);
    // Names sort ignoring case. Plain byte order would put orlix-C before orlix-b, because 'C' <
    // 'b'.
    QCOMPARE(table->item(0, 0)->text(), QString("Orlix-a"));
    QCOMPARE(table->item(2, 0)->text(), QString("orlix-C"));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    click(0);
    QCOMPARE(table->item(0, 0)->text(), QString("orlix-C"));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    click(1);  // addresses by their numbers: 9.x before 10.0.0.9 before 10.0.0.10
    QCOMPARE(table->item(0, 1)->text(), QString("9.255.0.1"));
    QCOMPARE(table->item(1, 1)->text(), QString("10.0.0.9"));
    QCOMPARE(table->item(2, 1)->text(), QString("10.0.0.10"));
    // Picking a row fills the address; OK shows that printer's model.
    QRect rect = table->visualItemRect(table->item(2, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(dialog_->addressField()->text(), QString("10.0.0.10"));
    uitest::Screenshot(dialog_.get(), "address-dialog");
    QTest::mouseClick(dialog_->okButton(), Qt::LeftButton);
    QCOMPARE(dialog_->chosenModel(), QString("Orlix X7500"));
    QVERIFY(browser->stops > 0);  // OK ends the browse
  }

  void browsingKeepsTheDialogUsable() {
    Open();
    auto owned = std::make_unique<FakeBrowser>();
    FakeBrowser* browser = owned.get();
    dialog_->setBrowser(std::move(owned));
    QTest::mouseClick(dialog_->configureButton(), Qt::LeftButton);
    auto* progress = dialog_->findChild<QProgressBar*>();
    // The progress bar shows while browsing, and typing into the field still works.
    QVERIFY(progress && progress->isVisible());
    // Nothing found yet, and the user types an address meanwhile.
    QCOMPARE(dialog_->browseTable()->rowCount(), 0);
    TypeAddress("10.9.8.7");
    QCOMPARE(dialog_->addressField()->text(), QString("10.9.8.7"));
    // Sorted by address, a printer found later takes its place in the order;
    // one that goes away leaves the table.
    browser->Announce({"b", "10.0.0.20", ""});
    browser->Announce({"a", "10.0.0.3", ""});
    QHeaderView* header = dialog_->browseTable()->horizontalHeader();
    int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    browser->Announce({"c", "10.0.0.4", ""});
    QTableWidget* table = dialog_->browseTable();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(1, 1)->text(), QString("10.0.0.4"));
    browser->Withdraw("a");
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QString("c"));
    QCOMPARE(dialog_->addressField()->text(), QString("10.9.8.7"));  // the table never overwrote it
    browser->Settle();
    QVERIFY(!progress->isVisible());
    QTest::mouseClick(dialog_->cancelButton(), Qt::LeftButton);
    QVERIFY(browser->stops > 0);
  }

  void dnsSdBrowserWithoutADaemonFindsNothing() {
    // Here no DNS-SD daemon runs (CI, containers): the real browser must
    // settle without blocking and find nothing; with a daemon it settles
    // once the daemon reported what it knows.
    std::unique_ptr<ui::ServiceBrowser> browser = ui::CreateDnsSdBrowser();
    // The spy is attached before Start, so a settled emitted during Start itself is still counted.
    QSignalSpy settled(browser.get(), &ui::ServiceBrowser::settled);
    QElapsedTimer clock;
    clock.start();
    browser->Start();
    QVERIFY(clock.elapsed() < 1000);  // Start never waits for the network
    QTRY_VERIFY_WITH_TIMEOUT(settled.count() > 0, 10000);
    // Emptiness is only required when no avahi socket exists, since a running daemon may report
    // real printers.
    if (!QFile::exists("/run/avahi-daemon/socket")) QVERIFY(browser->found().empty());
    browser->Stop();
    browser->Start();  // again, and destroyed while it runs
  }
};

// QTEST_MAIN generates main, which makes the application and runs every private slot in order. The
// moc include is needed because the Q_OBJECT classes live in this .cc file.
QTEST_MAIN(AddressDialogTest)
#include "address_dialog_test.moc"
