// Hosting the panel: in a QPrintDialog as an option tab, and in our print
// app orlixpde-print; both on the sample queue through a memory host.
#include <QComboBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <filesystem>

#include "panel/panel_state.h"
#include "panel_test_support.h"
#include "ui/orlix_print_dialog.h"
#include "ui/print_app_window.h"
#include "ui/quick_access_pane.h"
#include "ui/queue_host.h"
#include "ui_test_support.h"

using namespace orlix;

namespace {

QComboBox* ShortcutCombo(ui::QtPanelView* view, const char* keyword) {
  const auto& shortcuts = UI_Panel::Current()->Tree().shortcuts;
  for (std::size_t i = 0; i < shortcuts.size(); ++i)
    if (shortcuts[i].keyword == keyword)
      return qobject_cast<QComboBox*>(view->pane()->controlWithTag(static_cast<int>(i)));
  return nullptr;
}

int Count(const ui::JobOptions& options, const std::string& key) {
  int n = 0;
  for (const auto& [k, v] : options) n += k == key;
  return n;
}

std::string ValueOf(const ui::JobOptions& options, const std::string& key) {
  for (const auto& [k, v] : options)
    if (k == key) return v;
  return "";
}

}  // namespace

class HostingTest : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<uitest::PanelFixture> f_;
  ui::QueueInfo Queue() {
    return {"Orlix", "Orlix X7500 PS", "ipp://10.1.2.3/queues/orlix", f_->ppd_path_};
  }

 private slots:
  void init() { f_ = std::make_unique<uitest::PanelFixture>(); }
  void cleanup() { f_.reset(); }

  void panelAsAnOptionTabOfThePrintDialog() {
    QPrinter printer;
    QPrintDialog dialog(&printer);
    ui::QueueHost* host = nullptr;
    ui::PrintDialogPanel::Options options;
    options.hostFactory = [&](QPrinter*) {
      auto h = std::make_unique<ui::QueueHost>(Queue(), f_->dir_ + "/");
      host = h.get();
      return std::unique_ptr<Host>(std::move(h));
    };
    ui::PrintDialogPanel* attached = ui::PrintDialogPanel::Attach(&dialog, options);
    QVERIFY(attached);
    QVERIFY(dialog.isAncestorOf(attached->view()));
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The panel's tab is shown at once.
    QTRY_VERIFY(attached->view()->isVisible());
    uitest::Screenshot(&dialog, "print-dialog");
    QComboBox* duplex = ShortcutCombo(attached->view(), "*VXDuplex");
    QVERIFY(duplex);
    uitest::ChooseComboItem(duplex, 2);
    dialog.accept();
    QVERIFY(attached->shouldPrint());
    bool ticketSent = false;
    for (const auto& c : host->SentCommands()) ticketSent |= c.job_title == "Command_PSTempFileName";
    QVERIFY(ticketSent);
    ui::JobOptions job = attached->jobOptions();
    QCOMPARE(Count(job, "VXDuplex"), 1);
    QCOMPARE(ValueOf(job, "VXDuplex"), std::string("DuplexTumble"));
    QCOMPARE(Count(job, "PageSize"), 0);
  }

  void rejectingTheDialogPrintsNothing() {
    QPrinter printer;
    QPrintDialog dialog(&printer);
    ui::PrintDialogPanel::Options options;
    options.hostFactory = [&](QPrinter*) {
      return std::unique_ptr<Host>(std::make_unique<ui::QueueHost>(Queue(), f_->dir_ + "/"));
    };
    ui::PrintDialogPanel* attached = ui::PrintDialogPanel::Attach(&dialog, options);
    QVERIFY(attached);
    dialog.open();
    dialog.reject();
    QVERIFY(!attached->shouldPrint());
  }

  void notOurQueueLeavesTheDialogAlone() {
    QPrinter printer;
    QPrintDialog dialog(&printer);
    std::string plain = f_->dir_ + "/plain.ppd";
    {
      std::ofstream out(plain);
      out << "*PPD-Adobe: \"4.3\"\n*ModelName: \"Other\"\n*PCFileName: \"OTHER.PPD\"\n";
    }
    ui::PrintDialogPanel::Options options;
    options.hostFactory = [&](QPrinter*) {
      return std::unique_ptr<Host>(
          std::make_unique<ui::QueueHost>(ui::QueueInfo{"Other", "", "", plain}, f_->dir_ + "/"));
    };
    QVERIFY(!ui::PrintDialogPanel::Attach(&dialog, options));
  }

  void printAppKeyboardMnemonics() {
    ui::PrintAppWindow::Services services;
    services.queues = [&] { return std::vector<ui::QueueInfo>{Queue()}; };
    services.host = [&](ui::QueueInfo q, const std::string& folder) -> std::unique_ptr<Host> {
      return std::make_unique<ui::QueueHost>(q, folder);
    };
    int submitted = 0;
    services.submit = [&](const std::string&, const std::string&, const std::string&, const ui::JobOptions&) {
      ++submitted;
      return 42;
    };
    ui::PrintAppWindow window(QString::fromStdString(f_->dir_ + "/doc.ps"), services);
    QVERIFY(window.panel());
    // The window and the panel in it share one set of keys.
    QStringList problems = uitest::ShowAndCheckMnemonics(&window);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    QCOMPARE(submitted, 0);
  }

  void printAppSubmitsTheChoicesOnce() {
    std::string document = f_->dir_ + "/doc.ps";
    {
      std::ofstream out(document);
      out << "%!PS\nshowpage\n";
    }
    struct Sent {
      std::string queue, file, title;
      ui::JobOptions options;
    };
    std::vector<Sent> sent;
    ui::PrintAppWindow::Services services;
    services.queues = [&] {
      return std::vector<ui::QueueInfo>{Queue(), {"Plain", "Other Printer", "", ""}};
    };
    services.host = [&](ui::QueueInfo q, const std::string& folder) -> std::unique_ptr<Host> {
      if (q.ppdPath.empty()) return nullptr;
      return std::make_unique<ui::QueueHost>(q, folder);
    };
    services.submit = [&](const std::string& q, const std::string& file, const std::string& title,
                          const ui::JobOptions& options) {
      sent.push_back({q, file, title, options});
      return 42;
    };
    ui::PrintAppWindow window(QString::fromStdString(document), services);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.panel());
    // The panel is visible at once, not behind an options button.
    QVERIFY(window.panelView()->isVisible());
    QVERIFY(window.paperBox()->count() > 0);
    window.copiesBox()->setFocus();
    window.copiesBox()->selectAll();
    QTest::keyClicks(window.copiesBox(), "3");
    uitest::ChooseComboItem(window.orientationBox(), 1);
    uitest::ChooseComboItem(ShortcutCombo(window.panelView(), "*VXDuplex"), 1);
    uitest::Screenshot(&window, "orlixpde-print");
    QTest::mouseClick(window.printButton(), Qt::LeftButton);
    QCOMPARE(sent.size(), size_t(1));
    const Sent& job = sent.front();
    QCOMPARE(job.queue, std::string("Orlix"));
    QCOMPARE(job.title, std::string("doc.ps"));
    QCOMPARE(ValueOf(job.options, "copies"), std::string("3"));
    QCOMPARE(ValueOf(job.options, "orientation-requested"), std::string("4"));
    QCOMPARE(ValueOf(job.options, "VXDuplex"), std::string("DuplexNoTumble"));
    for (const auto& [key, value] : job.options) QCOMPARE(Count(job.options, key), 1);
    QCOMPARE(Count(job.options, "PageSize"), 0);
    QCOMPARE(Count(job.options, "Notes1"), 0);  // notes travel only in the ticket
    QVERIFY(window.statusLabel()->text().contains("42"));

    // A queue that is not ours: no panel, the job still goes.
    window.queueBox()->setCurrentIndex(1);
    QVERIFY(!window.panel());
    QTest::mouseClick(window.printButton(), Qt::LeftButton);
    QCOMPARE(sent.size(), size_t(2));
    QCOMPARE(sent.back().queue, std::string("Plain"));
  }
};

QTEST_MAIN(HostingTest)
#include "hosting_test.moc"
