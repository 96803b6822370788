// orlixpde-print against the CUPS sandbox (labels ui and cups), as a person
// uses it: Full Properties on the Orlix queue opens the driver's
// job-properties window with the PPD's options and their controls; and a
// second queue made with lpadmin from a generic PostScript PPD shows that
// PPD's papers and options and prints a plain job whose choices reach the
// print server stand-in as the PPD's feature code (put in by CUPS).
#include <cups/cups.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "crypto/key_config.h"
#include "host/cups/cups_host.h"
#include "panel/orlix_features_pde.h"
#include "panel/pde_bundle.h"
#include "serverdata/jp_conversation.h"
#include "serverdata/jp_module_loader.h"
#include "support/source_bundle.h"
#include "ui/cups_options_view.h"
#include "ui/print_app_window.h"
#include "ui/qt_panel_view.h"
#include "cups_sandbox_support.h"
#include "ui_test_support.h"
#include "jp_window_support.h"

// Declared so that Run can hand this process's own environment to the programs it spawns, so
// lpadmin sees the same settings as the test.
extern char** environ;

using namespace orlix;
namespace fs = std::filesystem;

namespace {

// Open picks the queue-box entry whose text starts with this name followed by a space, so a longer
// queue name that begins with the same letters is not matched.
constexpr char kQueue[] = "orlix-x7500";
constexpr char kPlainQueue[] = "orlix-generic-ps";
// Set once in main, before QApplication exists. While it is false, init skips every test, and
// initTestCase and cleanupTestCase do nothing with CUPS.
bool g_sandbox = false;

// Spawns argv[0], searched on PATH, with the rest as its arguments, and waits for it. Answers its
// exit code, or -1 when it could not be started or did not exit normally (for example, killed by a
// signal). argv must not be empty.
int Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // posix_spawnp wants non-const char pointers. The strings stay alive because the caller's vector
  // outlives the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The argument list handed to posix_spawnp must end with a null pointer.
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Polls the documents the print server has received for up to 30 seconds and answers the first
// path not in `before`, or "" when none arrives in time. Taking `before` just ahead of printing
// means only this job's file can match.
std::string NewDocument(const std::vector<std::string>& before) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& path : uitest::ServerDocuments()) {
      if (std::find(before.begin(), before.end(), path) != before.end()) continue;
      // A short pause before answering, so that ReadAll comes after any writing of the file still
      // under way.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return path;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Opens the print app on the sample one-page document and selects the queue. If several entries
// match, the last one wins; if none does, the box keeps the window's own choice.
std::unique_ptr<ui::PrintAppWindow> Open(const char* queue) {
  auto window = std::make_unique<ui::PrintAppWindow>(QString(ORLIX_SAMPLES_DIR "/one-page.ps"));
  for (int i = 0; i < window->queueBox()->count(); ++i)
    if (window->queueBox()->itemText(i).startsWith(QString(queue) + " ")) window->queueBox()->setCurrentIndex(i);
  window->show();
  return window;
}

}  // namespace

class PrintAppQueuesCupsTest : public QObject {
  Q_OBJECT
  std::string config_;

 private slots:
  // Points the panel bundle at the source tree and loads the demo keys, stopping with the loader's
  // error text if they fail. It also makes a fresh configuration folder, whose path
  // cleanupTestCase removes.
  void initTestCase() {
    if (!g_sandbox) return;
    SetPDEBundlePath(SourceBundlePath());
    std::string error;
    QVERIFY2(UseKeyFile(ORLIX_SAMPLES_DIR "/demo-keys.conf", &error), error.c_str());
    config_ = uitest::FreshConfigHome("print-app-queues-config");
  }
  void cleanupTestCase() {
    if (!config_.empty()) fs::remove_all(config_);
    // Deletes the queue the second test adds. The exit code is ignored, so this is harmless when
    // that test did not run or failed before lpadmin.
    if (g_sandbox) Run({"lpadmin", "-x", kPlainQueue});
  }
  void init() {
    if (!g_sandbox) QSKIP("the CUPS sandbox does not run here");
  }

  // The checks run inside the callback, which fires when the driver's window opens. They collect
  // problems instead of using QVERIFY, because a failing QVERIFY there would only leave the lambda
  // and the window would stay open.
  void fullPropertiesShowTheOptionsWithTheirControls() {
    SetJPModulePath(ORLIX_JP_MODULE);
    auto window = Open(kQueue);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY2(window->panel(), "no panel for the sandbox's queue");
    auto* button = window->panelView()->findChild<QPushButton*>("fullPropertiesButton");
    QVERIFY(button);
    QStringList problems;
    bool ran = false;
    WhenWindowOpens([&](QWidget* jp) {
      ran = true;
      if (auto* problem = jp->findChild<QLabel*>("settingsProblem")) problems << "raw editor: " + problem->text();
      QWidget* view = jp->findChild<QWidget*>("jobSettingsView");
      // The job-settings view names each control after its PPD keyword, asterisk included.
      auto* duplex = view ? view->findChild<QComboBox*>("*VXDuplex") : nullptr;
      if (!duplex || duplex->itemText(1) != "Long-Edge Binding") problems << "no duplex menu with the PPD's texts";
      if (!view || !view->findChild<QCheckBox*>("*VXOffsetStack")) problems << "no check box";
      if (!view || !view->findChild<QSpinBox*>("*VXBrightness")) problems << "no spin box";
      if (!view || !view->findChild<QWidget*>("*CustomPrintSize")) problems << "no custom page size";
      if (auto* tabs = jp->findChild<QTabWidget*>()) tabs->setCurrentIndex(0);
      jp->resize(720, 560);
      QCoreApplication::processEvents();
      uitest::Screenshot(jp, "jp-window-job-settings");
      // Cancel closes the window, which lets the Full Properties click return and `ran` be seen.
      QTest::mouseClick(jp->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(ran, 30000);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    // The window goes first, so the module is unloaded only once nothing shown still comes from
    // it. Clearing the path keeps later tests from loading it.
    window.reset();
    UnloadJPModule();
    SetJPModulePath("");
  }

  void aQueueThatIsNotOursPrintsWithItsOwnOptions() {
    // The new queue reuses the sandbox queue's device, so its jobs reach the same print server.
    const std::optional<std::string> uri = CupsPrinter(kQueue).DeviceURI();
    QVERIFY(uri);
    // -p names the queue, -E enables it and accepts jobs, -v sets the device, and -P installs the
    // generic PPD. Anything but exit code 0 fails the test.
    QCOMPARE(Run({"lpadmin", "-p", kPlainQueue, "-E", "-v", *uri, "-P",
                  ORLIX_FIXTURES_DIR "/ui/generic-postscript.ppd"}),
             0);
    auto window = Open(kPlainQueue);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // A queue without the driver's PPD gets no panel; the window shows the PPD's options through
    // the CUPS options view instead.
    QVERIFY(!window->panel());
    ui::CupsOptionsView* options = window->cupsOptions();
    QVERIFY2(options, "the PPD's options are not shown");
    QCOMPARE(window->paperBox()->count(), 3);
    // (CUPS turns two-sided printing off for a one-page document: the
    // choices here are the paper type and a Boolean.)
    auto* media = qobject_cast<QComboBox*>(options->widgetFor("MediaType"));
    auto* saving = qobject_cast<QCheckBox*>(options->widgetFor("TonerSaving"));
    QVERIFY(media && saving);
    uitest::ChooseComboItem(media, media->findData("Transparency"));
    // Clicks near the left edge, at half the box's height, where the check indicator sits.
    QTest::mouseClick(saving, Qt::LeftButton, {}, QPoint(8, saving->height() / 2));
    uitest::ChooseComboItem(window->paperBox(), window->paperBox()->findData("A4"));
    uitest::Screenshot(window.get(), "orlixpde-print-plain-queue");
    // printFinished carries success at argument 1 and a message at argument 2. The spy must exist
    // before the click, or a quick finish would be missed.
    QSignalSpy finished(window.get(), &ui::PrintAppWindow::printFinished);
    const std::vector<std::string> before = uitest::ServerDocuments();
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1, 60000);
    // On failure, shows the window's message for the print.
    QVERIFY2(finished.front().at(1).toBool(), qPrintable(finished.front().at(2).toString()));
    const std::string path = NewDocument(before);
    QVERIFY2(!path.empty(), "the print server stand-in received nothing");
    const std::string document = ReadAll(path);
    // The queue's own filters put the PPD's code for the choices in.
    QVERIFY2(document.find("%%BeginFeature: *MediaType Transparency\n<</MediaType(Transparency)>>setpagedevice") !=
                 std::string::npos,
             document.substr(0, 3000).c_str());
    // Only the feature header is matched for the Boolean, since the code a PPD gives for True is
    // not fixed here.
    QVERIFY2(document.find("%%BeginFeature: *TonerSaving True") != std::string::npos, "no toner saving");
    // [595 842] is A4 in points, as the generic PPD sets it.
    QVERIFY2(document.find("%%BeginFeature: *PageSize A4\n<</PageSize[595 842]") != std::string::npos,
             "the job is not on A4");
    QVERIFY2(document.find("ZKX") == std::string::npos, "a driver ticket in a plain job");
  }
};

// The sandbox environment is loaded before QApplication is made. qExec then runs the slots in
// order, with init before each test.
int main(int argc, char** argv) {
  g_sandbox = uitest::LoadSandboxEnvironment();
  QApplication app(argc, argv);
  PrintAppQueuesCupsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "print_app_queues_cups_test.moc"
