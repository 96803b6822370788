// The panel hosted in a QPrintDialog against the CUPS sandbox (label cups):
// the dialog's queue is the sandbox's Orlix queue, the panel sends its ticket
// through the queue's command channel, and the job printed with the panel's
// options reaches the print server stand-in with each choice once.
#include <cups/cups.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/cups/cups_host.h"
#include "panel/pde_bundle.h"
#include "panel/ui_panel.h"
#include "panel/ppd_tree.h"
#include "ui/orlix_print_dialog.h"
#include "ui/qt_panel_view.h"
#include "ui/quick_access_pane.h"
#include "cups_sandbox_support.h"
#include "ui_test_support.h"
#include "support/source_bundle.h"

using namespace orlix;
namespace fs = std::filesystem;

namespace {

using uitest::LoadSandboxEnvironment;
using uitest::ServerDocuments;

constexpr char kQueue[] = "orlix-x7500";
bool g_sandbox = false;

std::string NewDocument(const std::vector<std::string>& before) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& path : ServerDocuments()) {
      if (std::find(before.begin(), before.end(), path) != before.end()) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the writer finish
      std::ifstream in(path, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      return text.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

}  // namespace

class CupsPrintDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    if (!g_sandbox) QSKIP("the CUPS sandbox does not run here");
  }

  void panelInThePrintDialogPrintsThroughTheQueue() {
    SetPDEBundlePath(SourceBundlePath());
    QPrinter printer;
    printer.setPrinterName(kQueue);
    if (printer.printerName() != kQueue) QSKIP("Qt's CUPS support does not see the sandbox's queue");
    QPrintDialog dialog(&printer);
    ui::PrintDialogPanel* attached = ui::PrintDialogPanel::Attach(&dialog);
    QVERIFY2(attached, "no panel for the sandbox's Orlix queue");
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY(attached->view()->isVisible());
    const auto& shortcuts = UI_Panel::Current()->Tree().shortcuts;
    QComboBox* duplex = nullptr;
    for (std::size_t i = 0; i < shortcuts.size(); ++i)
      if (shortcuts[i].keyword == "*VXDuplex")
        duplex = qobject_cast<QComboBox*>(attached->view()->pane()->controlWithTag(static_cast<int>(i)));
    QVERIFY(duplex);
    uitest::ChooseComboItem(duplex, 1);  // long-edge binding
    uitest::Screenshot(&dialog, "print-dialog-cups");
    dialog.accept();
    QVERIFY(attached->shouldPrint());
    // The ticket went to the queue as command jobs.
    auto* host = dynamic_cast<CupsHost*>(attached->host());
    QVERIFY(host);
    QVERIFY(host->printer().LastJobId() > 0);

    // The document, submitted with the panel's job options, reaches the
    // server with the choice made once.
    std::vector<std::string> before = ServerDocuments();
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [key, value] : attached->jobOptions())
      count = cupsAddOption(key.c_str(), value.c_str(), count, &options);
    int job = cupsPrintFile(kQueue, ORLIX_SAMPLES_DIR "/one-page.ps", "ui test", count, options);
    cupsFreeOptions(count, options);
    QVERIFY2(job > 0, cupsLastErrorString());
    std::string document = NewDocument(before);
    QVERIFY2(!document.empty(), "the print server stand-in received nothing");
    QVERIFY(document.find("/Duplex true /Tumble false") != std::string::npos);
    QVERIFY(Count(document, "%%BeginFeature: *VXDuplex ") <= 1);
    QCOMPARE(Count(document, "*VXDuplex None"), 0);
  }
};

int main(int argc, char** argv) {
  // Before QApplication: Qt's print support reads the CUPS server at start.
  g_sandbox = LoadSandboxEnvironment();
  QApplication app(argc, argv);
  CupsPrintDialogTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "cups_print_dialog_test.moc"
