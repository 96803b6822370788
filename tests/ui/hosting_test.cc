// Hosting the panel: in a QPrintDialog as an option tab, and in our print
// app orlixpde-print; both on the sample queue through a memory host.
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "panel/panel_state.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "util/plugin_identity.h"
#include "panel_test_support.h"
#include "ui/customize_dialog.h"
#include "ui/orlix_print_dialog.h"
#include "ui/print_app_window.h"
#include "ui/quick_access_pane.h"
#include "ui/queue_host.h"
#include "print_app_test_support.h"
#include "ui_test_support.h"
#include "util/private_folder.h"

using namespace orlix;

namespace {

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
    printer.setPageOrientation(QPageLayout::Landscape);  // the application's page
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
    QComboBox* duplex = uitest::ShortcutCombo(attached->view(), "*VXDuplex");
    QVERIFY(duplex);
    uitest::ChooseComboItem(duplex, 2);
    // The dialog's own copies and orientation, as the user sets them.
    auto* dialogCopies = dialog.findChild<QSpinBox*>("copies");
    QVERIFY(dialogCopies);
    dialogCopies->setValue(2);
    dialog.accept();
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QVERIFY(attached->shouldPrint());
    bool ticketSent = false;
    for (const auto& c : host->SentCommands()) ticketSent |= c.job_title.rfind("Command_WritePSTemp", 0) == 0;
    QVERIFY(ticketSent);
    // The job names its ticket, which carries the choices; of ours the job
    // carries nothing else.
    ui::JobOptions job = attached->jobOptions();
    QCOMPARE(Count(job, CreatePostscriptDataFileKey()), 1);
    QCOMPARE(Count(job, "VXDuplex"), 0);
    QCOMPARE(Count(job, "PageSize"), 0);
    // The dialog's copies and orientation are the ticket's; the ticket turns
    // the landscape page, the spooler does not turn it again.
    PPDXControls* controls = attached->panel()->getPPDPtr()->GetControls();
    QCOMPARE(controls->Find("*VXCopies", nullptr, true)->CopyCurrentControlValueString().value_or(""),
             std::string("2"));
    QCOMPARE(ValueOf(job, "copies"), std::string("2"));
    QCOMPARE(controls->Find("*VX_PAPER_ORIENTATION", nullptr, true)->CopyCurrentControlValueString().value_or(""),
             std::string("Landscape"));
    QCOMPARE(ValueOf(job, "orientation-requested"), std::string("3"));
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

  // The app works in a private folder of its own, and what it could not
  // keep or hand on reaches the user as an alert on its window.
  void printAppShowsWhatWasNotKeptAsAnAlert() {
    std::string folder;
    ui::PrintAppWindow::Services services;
    services.queues = [&] { return std::vector<ui::QueueInfo>{Queue()}; };
    services.host = [&](ui::QueueInfo q, const std::string& given) -> std::unique_ptr<Host> {
      folder = given;
      return std::make_unique<ui::QueueHost>(q, given);
    };
    auto window = std::make_unique<ui::PrintAppWindow>(QString(), services);
    window->show();
    QVERIFY(window->panel());
    QVERIFY(IsPrivateFolder(folder));
    // Another account opened a folder on the way to the presets.
    std::filesystem::create_directories(folder + "KAV");
    std::filesystem::permissions(folder + "KAV", std::filesystem::perms::all);
    window->panel()->readLocalPresetsDataFromDynamicPPD();
    QMessageBox* alert = nullptr;
    QTRY_VERIFY((alert = window->findChild<QMessageBox*>("orlixAlert")) != nullptr);
    QVERIFY(alert->informativeText().contains("open to other users"));
    alert->close();
    window.reset();
    QVERIFY(!std::filesystem::exists(folder));  // the private folder goes with the window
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
      return SubmittedJob{42, ""};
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
      return SubmittedJob{42, ""};
    };
    uitest::JobsCompleteAtOnce(services);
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
    uitest::ChooseComboItem(uitest::ShortcutCombo(window.panelView(), "*VXDuplex"), 1);
    uitest::Screenshot(&window, "orlixpde-print");
    QSignalSpy finished(&window, &ui::PrintAppWindow::printFinished);
    QTest::mouseClick(window.printButton(), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.front().at(1).toBool(), true);
    QCOMPARE(sent.size(), size_t(1));
    const Sent& job = sent.front();
    QCOMPARE(job.queue, std::string("Orlix"));
    QCOMPARE(job.title, std::string("doc.ps"));
    QCOMPARE(ValueOf(job.options, "copies"), std::string("3"));
    // Landscape: the ticket's orientation turns the page, the spooler does not.
    QCOMPARE(ValueOf(job.options, "orientation-requested"), std::string("3"));
    QCOMPARE(Count(job.options, CreatePostscriptDataFileKey()), 1);
    QCOMPARE(Count(job.options, "VXDuplex"), 0);  // the ticket carries the choices
    for (const auto& [key, value] : job.options) QCOMPARE(Count(job.options, key), 1);
    QCOMPARE(Count(job.options, "PageSize"), 0);
    QCOMPARE(Count(job.options, "Notes1"), 0);  // notes travel only in the ticket
    QVERIFY(window.statusLabel()->text().contains("42"));

    // A queue that is not ours: no panel, the job still goes.
    window.queueBox()->setCurrentIndex(1);
    QVERIFY(!window.panel());
    QTest::mouseClick(window.printButton(), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(sent.size(), size_t(2));
    QCOMPARE(sent.back().queue, std::string("Plain"));
    // Without a ticket the spooler turns the page.
    QCOMPARE(ValueOf(sent.back().options, "orientation-requested"), std::string("4"));
  }

  // One orientation: the app's four reach the job turned once, and the
  // app's orientation, paper and copies and the pane's follow each other.
  // Every shortcut row of the app's pane shows whole without scrolling, the
  // buttons below it are not covered, and the customization dialog lists
  // the pane's shortcuts; an OK of that list unchanged keeps them all.
  void printAppPaneShowsEveryShortcutRow() {
    ui::PrintAppWindow::Services services;
    services.queues = [&] { return std::vector<ui::QueueInfo>{Queue()}; };
    services.host = [&](ui::QueueInfo q, const std::string& folder) -> std::unique_ptr<Host> {
      return std::make_unique<ui::QueueHost>(q, folder);
    };
    uitest::JobsCompleteAtOnce(services);
    ui::PrintAppWindow window(QString(), services);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.panel());
    ui::QtPanelView* view = window.panelView();
    ui::QuickAccessPane* pane = view->pane();
    auto shownWhole = [&](QStringList* problems) {
      const auto& shortcuts = UI_Panel::Current()->Tree().shortcuts;
      const QRect visible = pane->viewport()->rect();
      for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        QWidget* control = pane->controlWithTag(static_cast<int>(i));
        if (!control) {
          *problems << QString::fromStdString(shortcuts[i].keyword) + " not drawn";
          continue;
        }
        for (QWidget* w : {control, static_cast<QWidget*>(pane->iconWithTag(static_cast<int>(i)))}) {
          if (!w) continue;
          QRect r(w->mapTo(pane->viewport(), QPoint(0, 0)), w->size());
          if (!visible.contains(r)) *problems << QString::fromStdString(shortcuts[i].keyword) + " cut";
        }
      }
      if (pane->verticalScrollBar()->isVisible() && pane->verticalScrollBar()->maximum() > 0)
        *problems << "the pane scrolls";
      if (view->customizeButton()->geometry().top() < pane->geometry().bottom())
        *problems << "the buttons overlap the pane";
      if (!window.rect().contains(QRect(view->mapTo(&window, QPoint(0, 0)), view->size())))
        *problems << "the panel is cut by the window";
    };
    QStringList problems;
    shownWhole(&problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    QCOMPARE(UI_Panel::Current()->Tree().shortcuts.size(), std::size_t(5));

    // The dialog lists what the pane shows; OK unchanged keeps all five.
    QStringList listed;
    uitest::OnModal(view, PanelWindow::kCustomizationDialog, [&] {
      QTableWidget* table = view->customizeDialog()->table();
      for (int row = 0; row < table->rowCount(); ++row) listed << table->item(row, 0)->text();
      QTest::mouseClick(view->customizeDialog()->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(view->customizeButton(), Qt::LeftButton);
    QStringList labels;
    const auto& shortcuts = UI_Panel::Current()->Tree().shortcuts;
    for (const auto& s : shortcuts) labels << QString::fromStdString(s.name);
    QCOMPARE(listed, labels);
    QCOMPARE(shortcuts.size(), std::size_t(5));
    shownWhole(&problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));

    // Nine shortcuts (five rows): the pane and window grow, nothing is cut.
    uitest::OnModal(view, PanelWindow::kCustomizationDialog, [&] {
      QTreeWidget* outline = view->customizeDialog()->findChild<QTreeWidget*>("availableShortcuts");
      for (int i = 0; i < outline->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = outline->topLevelItem(i);
        const QString name = group->text(0).trimmed();
        if (name == "Stapling and Punching" || name == "Secure Printing") group->setSelected(true);
      }
      QTest::mouseClick(view->customizeDialog()->addButton(), Qt::LeftButton);
      QTest::mouseClick(view->customizeDialog()->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(view->customizeButton(), Qt::LeftButton);
    QCOMPARE(UI_Panel::Current()->Tree().shortcuts.size(), std::size_t(9));
    QTRY_VERIFY(window.rect().contains(QRect(view->mapTo(&window, QPoint(0, 0)), view->size())));
    shownWhole(&problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
  }

  void printAppKeepsOrientationPaperAndCopiesInStep() {
    std::string document = f_->dir_ + "/doc.ps";
    std::ofstream(document) << "%!PS\nshowpage\n";
    std::vector<ui::JobOptions> sent;
    ui::PrintAppWindow::Services services;
    services.queues = [&] { return std::vector<ui::QueueInfo>{Queue()}; };
    services.host = [&](ui::QueueInfo q, const std::string& folder) -> std::unique_ptr<Host> {
      return std::make_unique<ui::QueueHost>(q, folder);
    };
    services.submit = [&](const std::string&, const std::string&, const std::string&, const ui::JobOptions& o) {
      sent.push_back(o);
      return SubmittedJob{int(sent.size()), ""};
    };
    uitest::JobsCompleteAtOnce(services);
    ui::PrintAppWindow window(QString::fromStdString(document), services);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.panel());
    PPDXControl* paneOrientation =
        window.panel()->getPPDPtr()->GetControls()->Find("*VX_PAPER_ORIENTATION", nullptr, true);
    QVERIFY(paneOrientation);
    QSignalSpy finished(&window, &ui::PrintAppWindow::printFinished);
    int prints = 0;

    struct Row {
      const char* label;
      const char* ipp;
      const char* pane;
    };
    // The pane's orientation is in the ticket and turns a landscape page;
    // the spooler adds the half turn of a reverse orientation.
    const Row rows[] = {{"Portrait", "3", "Portrait"},
                        {"Landscape", "3", "Landscape"},
                        {"Reverse Landscape", "6", "Landscape"},
                        {"Reverse Portrait", "6", "Portrait"}};
    for (const Row& row : rows) {
      const int index = window.orientationBox()->findText(row.label);
      QVERIFY2(index >= 0, row.label);
      window.orientationBox()->setCurrentIndex(index);
      QCOMPARE(window.orientationBox()->currentText(), QString(row.label));
      QCOMPARE(paneOrientation->CopyCurrentControlValueString().value_or(""), std::string(row.pane));
      QTest::mouseClick(window.printButton(), Qt::LeftButton);
      ++prints;
      QTRY_COMPARE(finished.size(), prints);
      QVERIFY2(finished.last().at(1).toBool(), qPrintable(finished.last().at(2).toString()));
      QVERIFY2(ValueOf(sent.back(), "orientation-requested") == row.ipp, (std::string(row.label) + " sent " + ValueOf(sent.back(), "orientation-requested")).c_str());
    }

    // The pane's orientation moves the app's; a reverse one stays while the
    // pane agrees with its direction.
    QComboBox* pane = uitest::ShortcutCombo(window.panelView(), "*VX_PAPER_ORIENTATION");
    QVERIFY(pane);
    const int landscape = pane->findText("Landscape");
    const int portrait = pane->findText("Portrait");
    QVERIFY(landscape >= 0 && portrait >= 0);
    uitest::ChooseComboItem(pane, landscape);
    QCOMPARE(window.orientationBox()->currentText(), QString("Landscape"));
    window.orientationBox()->setCurrentIndex(window.orientationBox()->findText("Reverse Landscape"));
    uitest::ChooseComboItem(pane, landscape);
    QCOMPARE(window.orientationBox()->currentText(), QString("Reverse Landscape"));
    uitest::ChooseComboItem(pane, portrait);
    QCOMPARE(window.orientationBox()->currentText(), QString("Portrait"));

    // Paper: the app's choice is the model's page size, and the model's the app's.
    PPDXControl* pageSize = window.panel()->getPPDPtr()->GetControls()->Find("*PageSize", nullptr, true);
    QVERIFY(pageSize);
    window.paperBox()->setCurrentIndex(window.paperBox()->findData("A4"));
    QCOMPARE(pageSize->CopyCurrentControlValueString().value_or(""), std::string("A4"));
    // The page size changed in the panel (the full properties) shows in the app.
    pageSize->SetCurrentControlWithCFString("Legal");
    window.panel()->updateUI();
    QCOMPARE(window.paperBox()->currentData().toString(), QString("Legal"));

    // Copies: the app's count is the ticket's *VXCopies and the job's copies.
    PPDXControl* copies = window.panel()->getPPDPtr()->GetControls()->Find("*VXCopies", nullptr, true);
    QVERIFY(copies);
    window.copiesBox()->setValue(3);
    QCOMPARE(copies->CopyCurrentControlValueString().value_or(""), std::string("3"));
    QTest::mouseClick(window.printButton(), Qt::LeftButton);
    ++prints;
    QTRY_COMPARE(finished.size(), prints);
    QCOMPARE(ValueOf(sent.back(), "copies"), std::string("3"));
    QCOMPARE(copies->CopyCurrentControlValueString().value_or(""), std::string("3"));
    // Copies changed in the panel (the full properties) show in the app.
    copies->SetCurrentControlWithCFString("5");
    window.panel()->updateUI();
    QCOMPARE(window.copiesBox()->value(), 5);
  }
};

QTEST_MAIN(HostingTest)
#include "hosting_test.moc"
