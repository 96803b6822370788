// orlixpde-print for a queue whose PPD is not one of ours: no panel, but the
// PPD's papers and its own options through CUPS (translated texts, pop-up
// menus and check boxes, choices its constraints forbid greyed), and a plain
// job that carries what the user chose.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "print_app_test_support.h"
#include "support/panel_environment.h"
#include "ui/cups_options_view.h"
#include "ui/print_app_window.h"
#include "ui/queue_host.h"
#include "ui_test_support.h"

using namespace orlix;

namespace {

std::string ValueOf(const ui::JobOptions& options, const std::string& key) {
  for (const auto& [k, v] : options)
    if (k == key) return v;
  return "(none)";
}

}  // namespace

class PrintAppPlainQueueTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testsupport::PanelEnvironment> env_;

 private slots:
  void init() {
    env_ = std::make_unique<testsupport::PanelEnvironment>(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd", "orlix-plain-");
  }
  void cleanup() { env_.reset(); }

  void papersOptionsAndTheJob() {
    const std::string document = env_->dir_ + "/doc.ps";
    std::ofstream(document) << "%!PS\nshowpage\n";
    std::vector<ui::JobOptions> sent;
    ui::PrintAppWindow::Services services;
    services.queues = [] {
      return std::vector<ui::QueueInfo>{
          {"generic", "Generic PostScript Printer", "ipp://10.1.2.3/ipp/print", ORLIX_FIXTURES_DIR "/ui/generic-postscript.ppd"}};
    };
    services.host = [](ui::QueueInfo q, const std::string& folder) -> std::unique_ptr<Host> {
      return std::make_unique<ui::QueueHost>(q, folder);
    };
    services.submit = [&](const std::string&, const std::string&, const std::string&, const ui::JobOptions& o) {
      sent.push_back(o);
      return SubmittedJob{7, ""};
    };
    uitest::JobsCompleteAtOnce(services);
    ui::PrintAppWindow window(QString::fromStdString(document), services);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.panel());
    ui::CupsOptionsView* options = window.cupsOptions();
    QVERIFY2(options, "no options for a queue that is not ours");
    QVERIFY(options->isVisible());

    // The PPD's papers with their names, its default chosen.
    QCOMPARE(window.paperBox()->count(), 3);
    QCOMPARE(window.paperBox()->currentText(), QString("US Letter"));
    QCOMPARE(window.paperBox()->itemData(1).toString(), QString("A4"));

    // Its options: a pop-up menu per choice list, a check box per Boolean,
    // by group, with the PPD's texts; the paper is not offered twice.
    auto* duplex = qobject_cast<QComboBox*>(options->widgetFor("Duplex"));
    auto* media = qobject_cast<QComboBox*>(options->widgetFor("MediaType"));
    auto* saving = qobject_cast<QCheckBox*>(options->widgetFor("TonerSaving"));
    QVERIFY(duplex && media && saving);
    QVERIFY(!options->widgetFor("PageSize") && !options->widgetFor("PageRegion"));
    QCOMPARE(duplex->itemText(1), QString("Long-Edge (Portrait)"));
    QCOMPARE(saving->text(), QString("Toner Saving"));
    auto* box = qobject_cast<QGroupBox*>(saving->parentWidget());
    QVERIFY(box && box->title() == "Print Quality");

    // Transparencies cannot be printed two-sided: greyed as the user acts.
    auto* duplexItems = qobject_cast<QStandardItemModel*>(duplex->model());
    QVERIFY(duplexItems->item(1)->isEnabled());
    uitest::ChooseComboItem(media, 1);
    QVERIFY(!duplexItems->item(1)->isEnabled());
    QVERIFY(duplexItems->item(0)->isEnabled());
    uitest::ChooseComboItem(media, 0);
    QVERIFY(duplexItems->item(1)->isEnabled());

    uitest::ChooseComboItem(duplex, 1);
    QTest::mouseClick(saving, Qt::LeftButton, {}, QPoint(8, saving->height() / 2));
    uitest::ChooseComboItem(window.paperBox(), 1);
    window.copiesBox()->setValue(2);
    uitest::ChooseComboItem(window.orientationBox(), 1);

    QSignalSpy finished(&window, &ui::PrintAppWindow::printFinished);
    QTest::mouseClick(window.printButton(), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(sent.size(), size_t(1));
    const ui::JobOptions& job = sent.front();
    QCOMPARE(ValueOf(job, "media"), std::string("A4"));
    QCOMPARE(ValueOf(job, "copies"), std::string("2"));
    QCOMPARE(ValueOf(job, "orientation-requested"), std::string("4"));
    QCOMPARE(ValueOf(job, "Duplex"), std::string("DuplexNoTumble"));
    QCOMPARE(ValueOf(job, "TonerSaving"), std::string("True"));
    QCOMPARE(ValueOf(job, "MediaType"), std::string("(none)"));  // left at its default
  }
};

QTEST_MAIN(PrintAppPlainQueueTest)
#include "print_app_plain_queue_test.moc"
