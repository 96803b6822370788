// orlixpde-print against the CUPS sandbox (labels ui and cups): pressing
// Print asks the accounting notes, hands the ticket to the queue, submits
// the document naming its ticket and waits off the window's thread; the
// print server stand-in receives the fragments, and each of the four
// orientations renders its own way (Ghostscript). A stopped queue is told in
// an alert within seconds, and the wait for a job can be cancelled.
#include <cups/cups.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "crypto/key_config.h"
#include "host/cups/cups_host.h"
#include "support/source_bundle.h"
#include "host/cups/cups_print_job.h"
#include "panel/orlix_features_pde.h"
#include "panel/pde_data.h"
#include "panel/pde_bundle.h"
#include "panel/ui_panel.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ui/popup_job_notes_window.h"
#include "ui/print_app_window.h"
#include "ui/qt_panel_view.h"
#include "ui/quick_access_pane.h"
#include "print_app_test_support.h"
#include "cups_sandbox_support.h"
#include "ui_test_support.h"

extern char** environ;

using namespace orlix;
namespace fs = std::filesystem;

namespace {

using uitest::LoadSandboxEnvironment;
using uitest::ServerDocuments;
using uitest::ServerFolder;

constexpr char kQueue[] = "orlix-x7500";
const std::string kDocument = ORLIX_SAMPLES_DIR "/one-page.ps";
bool g_sandbox = false;

// The path of a document the stand-in received after `before`, or empty.
std::string NewDocument(const std::vector<std::string>& before) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& path : ServerDocuments()) {
      if (std::find(before.begin(), before.end(), path) != before.end()) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the writer finish
      return path;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits until the queue has no job left to process (the panel's own command
// jobs included), so that no job's last messages replace a state message
// the test sets next; false after 30 s.
bool WaitUntilQueueIsIdle(const char* queue) {
  for (int i = 0; i < 600; ++i) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(count, jobs);
    if (count == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

int Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Where the ink of the rendered first page lies: its centre as fractions of
// the page's width and height (Ghostscript, gray, 10 dpi).
struct Ink {
  bool ok = false;
  double x = 0, y = 0;
};

Ink RenderInk(const std::string& document) {
  const std::string pgm = document + ".pgm";
  if (Run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r10", "-dFirstPage=1",
           "-dLastPage=1", "-sOutputFile=" + pgm, document}) != 0)
    return {};
  std::ifstream in(pgm, std::ios::binary);
  std::string magic;
  in >> magic;
  std::vector<int> numbers;
  while (numbers.size() < 3 && in) {
    in >> std::ws;
    if (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      continue;
    }
    int n = 0;
    in >> n;
    numbers.push_back(n);
  }
  in.get();
  if (magic != "P5" || numbers.size() != 3) return {};
  const int w = numbers[0], h = numbers[1];
  std::string pixels(static_cast<std::size_t>(w) * h, '\0');
  in.read(pixels.data(), pixels.size());
  double sx = 0, sy = 0;
  long n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * w + x]) < 128) {
        sx += x;
        sy += y;
        ++n;
      }
  fs::remove(pgm);
  if (n == 0) return {};
  return {true, sx / n / w, sy / n / h};
}

PPDXControl* Control(ui::PrintAppWindow& window, const char* keyword) {
  return window.panel()->getPPDPtr()->GetControls()->Find(keyword, nullptr, true);
}

// No accounting prompt at print time (the app remembers the last print's).
void NoPrompt(ui::PrintAppWindow& window) {
  if (window.panel() != nullptr)
    static_cast<PPDXBooleanControl*>(Control(window, "*VXDisplayJobTracking"))->SetValue(false);
}

// Answers the popup job-notes window when the panel runs it: each row by
// its note's name.
void AnswerPopupJobNotes(ui::QtPanelView* view, const QString& user, const QString& account, bool* asked) {
  auto* connection = new QMetaObject::Connection;
  *connection = QObject::connect(view, &ui::QtPanelView::modalRunStarted, view, [=](PanelWindow w) {
    if (w < PanelWindow::kPopupJobNotes1 || w > PanelWindow::kPopupJobNotes5) return;
    QObject::disconnect(*connection);
    delete connection;
    QTimer::singleShot(0, view, [=] {
      *asked = true;
      ui::PopupJobNotesWindow* window = view->popupJobNotesWindow(w);
      for (int row = 0; row < window->rowCount(); ++row) {
        const QString name = window->rowLabel(row)->text();
        window->rowField(row)->clear();
        QTest::keyClicks(window->rowField(row), name.contains("User") ? user : account);
      }
      QTest::mouseClick(window->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
  });
}

}  // namespace

class PrintAppCupsTest : public QObject {
  Q_OBJECT
 private:
  std::string config_;

  // Opens the window on the sandbox's queue.
  std::unique_ptr<ui::PrintAppWindow> Open(ui::PrintAppWindow::Services services = {}) {
    auto window = std::make_unique<ui::PrintAppWindow>(QString::fromStdString(kDocument), services);
    for (int i = 0; i < window->queueBox()->count(); ++i)
      if (window->queueBox()->itemText(i).startsWith(kQueue)) window->queueBox()->setCurrentIndex(i);
    window->show();
    return window;
  }

 private slots:
  void initTestCase() {
    if (!g_sandbox) return;
    SetPDEBundlePath(SourceBundlePath());
    std::string error;
    QVERIFY2(UseKeyFile(ORLIX_SAMPLES_DIR "/demo-keys.conf", &error), error.c_str());
    config_ = uitest::FreshConfigHome("print-app-config");
  }
  void cleanupTestCase() {
    if (!config_.empty()) fs::remove_all(config_);
  }
  void init() {
    if (!g_sandbox) QSKIP("the CUPS sandbox does not run here");
  }
  void cleanup() {
    if (g_sandbox) Run({"cupsenable", kQueue});
  }

  void printButtonSendsTheTicketWithItsJob() {
    auto window = Open();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY2(window->panel(), "no panel for the sandbox's queue");
    // The accounting notes are asked at print time.
    static_cast<PPDXBooleanControl*>(Control(*window, "*VXDisplayJobTracking"))->SetValue(true);
    static_cast<PPDXPopupControl*>(Control(*window, "*VXAccountSetting"))->SetValue(1);
    QComboBox* duplex = uitest::ShortcutCombo(window->panelView(), "*VXDuplex");
    QVERIFY(duplex);
    uitest::ChooseComboItem(duplex, 1);  // long-edge binding
    window->copiesBox()->setValue(2);

    bool asked = false;
    AnswerPopupJobNotes(window->panelView(), "jdoe", "123456789012", &asked);
    QSignalSpy finished(window.get(), &ui::PrintAppWindow::printFinished);
    const std::vector<std::string> before = ServerDocuments();
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1, 60000);
    QVERIFY(asked);
    QVERIFY2(finished.front().at(1).toBool(), qPrintable(finished.front().at(2).toString()));
    const std::string path = NewDocument(before);
    QVERIFY2(!path.empty(), "the print server stand-in received nothing");
    const std::string document = ReadAll(path);
    // The ticket's fragments: the duplex choice, the accounting answers and
    // the copies, spliced in by the queue's filter.
    QVERIFY(document.find("/Duplex true /Tumble false") != std::string::npos);
    QVERIFY2(document.find("jdoe") != std::string::npos, "the account user is not in the job");
    QVERIFY2(document.find("%%BeginFeature: *VXCopies 2") != std::string::npos, "the ticket's copies are not 2");
    QVERIFY(window->statusLabel()->text().contains(QString::number(finished.front().at(0).toInt())));
  }

  // Two-way on with the stand-in's address: Full Properties has the queue's
  // command processor ask the stand-in, and the module's Printer tab shows
  // what it reported: trays with their paper and level bars (the manual
  // feed's level unknown), toner bars by colour, facts in words.
  void printerTabShowsWhatTheServerReported() {
    auto window = Open();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY2(window->panel(), "no panel for the sandbox's queue");
    const std::string address = uitest::ServerAddress();
    QVERIFY(!address.empty());
    // Two-way on, stored through the queue as the address dialog stores it
    // (the queue's host current, as while the app runs the panel).
    CupsHost host(kQueue);
    auto storeAddress = [&](const std::string& stored, bool twoWay) {
      ScopedCurrentHost installed(host);
      window->panel()->GetPDEDataPtr()->SetTandemPrinterAddress(stored, twoWay);
    };
    storeAddress(address, true);
    window->panelView()->SetFieldText(PanelField::kPrinterAddress, address);
    QStringList problems;
    QString tray1, manual, black, serverName;
    std::function<void()> whenOpen = [&] {
      QWidget* jp = QApplication::activeModalWidget();
      if (auto* alert = qobject_cast<QMessageBox*>(jp)) {
        problems << "alert: " + alert->text();
        alert->reject();
      }
      if (!jp || jp->objectName() != "jobPropertiesWindow") {
        QTimer::singleShot(50, whenOpen);
        return;
      }
      auto* tabs = jp->findChild<QTabWidget*>();
      auto* page = jp->findChild<QWidget*>("printerPage");
      if (!tabs || !page) {
        problems << "no Printer tab";
        jp->close();
        return;
      }
      tabs->setCurrentWidget(page);
      QCoreApplication::processEvents();
      auto text = [&](const char* name) {
        if (auto* bar = page->findChild<QProgressBar*>(name)) return bar->text();
        if (auto* label = page->findChild<QLabel*>(name)) return label->text();
        return QString("(none)");
      };
      tray1 = text("tray0Level");
      manual = text("tray2Level");
      black = text("toner0Name") + " " + text("toner0Level");
      serverName = text("fact0");
      // The picture shows the whole page: the window made as tall as it
      // needs, as a user would drag it.
      auto* scroll = qobject_cast<QScrollArea*>(page);
      if (scroll && scroll->widget()) {
        const int more = scroll->widget()->sizeHint().height() - scroll->viewport()->height();
        if (more > 0) jp->resize(jp->width(), jp->height() + more);
        QCoreApplication::processEvents();
      }
      uitest::Screenshot(jp, "jp-module-printer");
      QTest::keyClick(jp, Qt::Key_Escape);
    };
    QTimer::singleShot(0, whenOpen);
    QTest::mouseClick(window->panelView()->fullPropertiesButton(), Qt::LeftButton);
    storeAddress("", false);  // the tests after run without
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    QCOMPARE(tray1, QString("85 of 500 sheets"));
    QCOMPARE(manual, QString("unknown"));
    QCOMPARE(black, QString("Black 72%"));
    QVERIFY2(!serverName.isEmpty() && serverName != "(none)", qPrintable(serverName));
  }

  void fourOrientationsRenderTheirWay() {
    if (!fs::exists("/usr/bin/gs")) QSKIP("Ghostscript is not installed");
    auto window = Open();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->panel());
    NoPrompt(*window);
    QSignalSpy finished(window.get(), &ui::PrintAppWindow::printFinished);
    struct Row {
      const char* label;
      // Where the page's ink must lie: the title block is near the top of
      // the upright page.
      bool (*where)(const Ink&);
    };
    const Row rows[] = {
        {"Portrait", [](const Ink& i) { return i.y < 0.4; }},
        {"Landscape", [](const Ink& i) { return i.x < 0.35; }},
        {"Reverse Landscape", [](const Ink& i) { return i.x > 0.65; }},
        {"Reverse Portrait", [](const Ink& i) { return i.y > 0.6; }},
    };
    int prints = 0;
    for (const Row& row : rows) {
      window->orientationBox()->setCurrentIndex(window->orientationBox()->findText(row.label));
      const std::vector<std::string> before = ServerDocuments();
      QTest::mouseClick(window->printButton(), Qt::LeftButton);
      ++prints;
      QTRY_VERIFY_WITH_TIMEOUT(finished.size() == prints, 60000);
      QVERIFY2(finished.last().at(1).toBool(), qPrintable(finished.last().at(2).toString()));
      const std::string path = NewDocument(before);
      QVERIFY2(!path.empty(), row.label);
      const Ink ink = RenderInk(path);
      QVERIFY2(ink.ok, row.label);
      QVERIFY2(row.where(ink), qPrintable(QString("%1: ink centred at %2, %3").arg(row.label).arg(ink.x).arg(ink.y)));
    }
  }

  void stoppedQueueIsToldAtOnce() {
    QCOMPARE(Run({"cupsdisable", "-r", "maintenance", kQueue}), 0);
    QElapsedTimer timer;
    timer.start();
    auto window = Open();
    const qint64 opened = timer.elapsed();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY2(opened < 10000, qPrintable(QString("the window took %1 ms").arg(opened)));
    QVERIFY(window->panel());
    NoPrompt(*window);
    QVERIFY(window->statusLabel()->text().contains("stopped"));

    QSignalSpy alerts(window.get(), &ui::PrintAppWindow::alertShown);
    QSignalSpy finished(window.get(), &ui::PrintAppWindow::printFinished);
    timer.restart();
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(alerts.size() == 1, 10000);
    QVERIFY(timer.elapsed() < 10000);
    auto* box = qobject_cast<QMessageBox*>(alerts.front().at(0).value<QWidget*>());
    QVERIFY(box);
    QVERIFY2(box->informativeText().contains(QString("printer '%1' is stopped: maintenance").arg(kQueue)),
             qPrintable(box->informativeText()));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.front().at(0).toInt(), 0);  // nothing was sent
    box->accept();
  }

  // The queue stops after the app looked: the ticket's command job is not
  // carried out, nothing is submitted, and the panel's alert names the
  // queue's reason.
  void queueStoppedBeforeTheTicketFailsThePrint() {
    ui::PrintAppWindow::Services services;
    services.queueState = [](const std::string&) { return ui::QueueState{}; };
    int submitted = 0;
    services.submit = [&submitted](const std::string& queue, const std::string& file, const std::string& title,
                                   const ui::JobOptions& options) {
      ++submitted;
      return SubmitPrintJob(queue, {file}, options, title);
    };
    auto window = Open(services);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->panel());
    NoPrompt(*window);
    QVERIFY(WaitUntilQueueIsIdle(kQueue));
    QCOMPARE(Run({"cupsdisable", "-r", "maintenance", kQueue}), 0);
    QString alerted;
    connect(window->panelView(), &ui::QtPanelView::alertShown, this, [&alerted](QWidget* alert) {
      auto* box = qobject_cast<QMessageBox*>(alert);
      alerted = box->text() + " " + box->informativeText();
      QTimer::singleShot(0, box, [box] { box->accept(); });
    });
    QSignalSpy finished(window.get(), &ui::PrintAppWindow::printFinished);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1, 30000);
    QCOMPARE(finished.front().at(0).toInt(), 0);
    QCOMPARE(submitted, 0);
    QVERIFY2(alerted.contains("stopped") && alerted.contains("maintenance"), qPrintable(alerted));
    QVERIFY(window->statusLabel()->text().contains("maintenance"));
  }

  void waitingForAJobCanBeCancelled() {
    // The job is held in the queue, so the app waits until it is cancelled.
    ui::PrintAppWindow::Services services;
    services.submit = [](const std::string& queue, const std::string& file, const std::string& title,
                         const ui::JobOptions& options) {
      std::vector<JobOption> held(options.begin(), options.end());
      held.emplace_back("job-hold-until", "indefinite");
      return SubmitPrintJob(queue, {file}, held, title);
    };
    auto window = Open(services);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    NoPrompt(*window);
    QSignalSpy finished(window.get(), &ui::PrintAppWindow::printFinished);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    QTRY_VERIFY2_WITH_TIMEOUT(window->statusLabel()->text().contains("waiting"), qPrintable(window->statusLabel()->text()), 30000);
    // The window answers while it waits.
    QVERIFY(window->busy());
    QVERIFY(window->cancelButton()->isVisible());
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1, 10000);
    const int job = finished.front().at(0).toInt();
    QVERIFY(job > 0);
    QVERIFY(!finished.front().at(1).toBool());
    QTRY_COMPARE_WITH_TIMEOUT(QueryJob(job).state, 7, 10000);  // cancelled at the server
  }
};

int main(int argc, char** argv) {
  g_sandbox = LoadSandboxEnvironment();
  QApplication app(argc, argv);
  PrintAppCupsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "print_app_cups_test.moc"
