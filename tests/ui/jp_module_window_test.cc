// The driver's JP module (liborlixjp.so, opened as the panel opens it) shows
// its job-properties window with the driver's own settings view over the
// queue's PPD: a person changes settings through the widgets and the module
// hands the edited settings back into the shared block.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <utility>
#include <vector>
#include <memory>

#include "serverdata/jp_conversation.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/shared_memory_list.h"
#include "ui_test_support.h"
#include "jp_window_support.h"

using orlix::SetSharedField;

class JPModuleWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<SharedMemoryList> block_;
  orlix::JPPanelLink link_;
  int entries_ = 0;

  void Setting(const char* key, const char* value) {
    SetSharedField(block_->keys[entries_], kSharedKeyBytes, key);
    SetSharedField(block_->values[entries_], kSharedValueBytes, value);
    ++entries_;
    SetSharedField(block_->count, sizeof block_->count, std::to_string(entries_));
  }
  QString Value(const char* key) const {
    for (int i = 0; i < entries_; ++i)
      if (QString(block_->keys[i]) == key) return QString::fromUtf8(block_->values[i]);
    return "(missing)";
  }

 private slots:
  void init() {
    orlix::SetJPModulePath(ORLIX_JP_MODULE);
    orlix::ResetSharedMemoryExchange();
    qunsetenv("ORLIX_JP_SCRIPT");
    block_ = orlix::NewSharedMemoryList();
    entries_ = 0;
    link_ = orlix::JPPanelLink{};
    link_.block = block_.get();
    // What the panel hands over for the sample queue: PPD options (keys
    // without "*") and settings outside the PPD.
    Setting("MediaType", "Transparency");
    Setting("VXDuplex", "None");
    Setting("VXCollate", "True");
    Setting("VX_COPIES", "1");
    // A choice the PPD does not list (the print server's own): the model
    // cannot hold it, and the user never touches it.
    Setting("VXPunch", "ServerPunch");
    SetSharedField(block_->bidi, sizeof block_->bidi, "0");
    SetSharedField(block_->ppdLocation, sizeof block_->ppdLocation, ORLIX_SAMPLES_DIR "/orlix-x7500.ppd");
  }
  void cleanup() {
    UnloadJPModule();
    orlix::SetJPModulePath("");
    orlix::ResetSharedMemoryExchange();
  }

  // Run from the build folder with nothing set, the program finds the
  // build's module beside itself, as an installed program finds its own.
  void foundFromTheBuildFolderWithNoEnvironment() {
    qunsetenv("ORLIXPDE_JP_MODULE");
    orlix::SetJPModulePath("");
    const orlix::LocatedFile found = orlix::LocateJPModule();
    QVERIFY2(!found.path.empty(), "not found");
    QCOMPARE(QFileInfo(QString::fromStdString(found.path)).canonicalFilePath(),
             QFileInfo(ORLIX_JP_MODULE).canonicalFilePath());
    QCOMPARE(orlix::JPModulePath(), found.path);
    QVERIFY(orlix::OpenJPModule() != nullptr);
  }

  void changesThroughTheWidgetsComeBack() {
    bool ran = false;
    QStringList problems;
    WhenWindowOpens([&](QWidget* window) {
      ran = true;
      auto* tabs = window->findChild<QTabWidget*>();
      if (!window->findChild<QWidget*>("jobSettingsView") || !tabs) {
        problems << "no settings view";
        window->close();
        return;
      }
      if (tabs->tabText(0) != "&Job Settings") problems << "tab text " + tabs->tabText(0);
      // Keyboard markers, before any popup list took the focus.
      window->activateWindow();
      if (QTest::qWaitForWindowActive(window)) problems << orlix::uitest::CheckMnemonics(window);
      else problems << "the window does not become active";
      tabs->setCurrentIndex(0);
      // Every option of the PPD is shown, also one the panel did not hand
      // over (two-way on leaves out server-chosen options at their default).
      if (!SettingWidget<QWidget>(window, "*VXStaple")) problems << "VXStaple is not shown";
      auto* media = SettingWidget<QComboBox>(window, "*MediaType");
      auto* duplex = SettingWidget<QComboBox>(window, "*VXDuplex");
      auto* collate = SettingWidget<QCheckBox>(window, "*VXCollate");
      auto* copies = window->findChild<QLineEdit*>("VX_COPIES");
      if (!media || !duplex || !collate || !copies) {
        problems << "a widget is missing";
        window->close();
        return;
      }
      // Transparencies cannot be printed two-sided: the two-sided choices
      // are greyed until the paper changes.
      auto* items = qobject_cast<QStandardItemModel*>(duplex->model());
      if (items->item(1)->isEnabled()) problems << "Long-Edge Binding enabled on transparencies";
      orlix::uitest::ChooseComboItem(media, 0);  // Plain
      if (!items->item(1)->isEnabled()) problems << "Long-Edge Binding still greyed on plain paper";
      orlix::uitest::ChooseComboItem(duplex, 1);  // Long-Edge Binding
      QTest::mouseClick(collate, Qt::LeftButton, {}, QPoint(8, collate->height() / 2));  // on the box
      copies->selectAll();
      QTest::keyClicks(copies, "3");
      orlix::uitest::Screenshot(window, "jp-module-window");
      QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    orlix::ScopedJPPanelLink installed(link_);
    QCOMPARE(mainJP(), 0);
    QVERIFY(ran);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    QCOMPARE(QString(block_->result), QString("0"));
    QCOMPARE(Value("MediaType"), QString("Plain"));
    QCOMPARE(Value("VXDuplex"), QString("DuplexNoTumble"));
    QCOMPARE(Value("VXCollate"), QString("False"));
    QCOMPARE(Value("VX_COPIES"), QString("3"));
    QCOMPARE(Value("VXPunch"), QString("ServerPunch"));  // handed back to the letter
  }

  // The settings that are no PPD option: what the panel keeps for itself
  // (paper-catalog slots nobody filled, its second copy count, its
  // mixed-media list) is not listed, the rest is under a label a person
  // can read, and every key comes back as handed over when left alone.
  void settingsOutsideThePPDAreListedByWhatTheyMean() {
    struct Case {
      const char* name;
      std::vector<std::pair<const char*, const char*>> settings;
      QStringList labels;  // the box's labels, in order
      QStringList values;  // the read-only values shown, in order
    } const cases[] = {
        {"no paper-catalog entry",
         {{"VXPCMID", "-1"}, {"VXPCName", "-1"}, {"VXCoverSizePCMID", "-1"}, {"VXCoverSizePCName", "-1"},
          {"num copies", "1"}, {"RangeProp1", "1-2"}, {"RangeNum1", "MediaType=Plain"}},
         {"Copies (print dialog):"},
         {}},
        {"a paper chosen in the catalog (keys as first stored, with \"*\")",
         {{"*VXPCMID", "-1"}, {"*VXPCName", "Recycled A4"}, {"*VXCoverSizePCMID", "-1"},
          {"*VXCoverSizePCName", "-1"}, {"num copies", "1"}},
         {"Copies (print dialog):", "Paper catalog, paper ID:", "Paper catalog, paper:",
          "Paper catalog, cover paper ID:", "Paper catalog, cover paper:"},
         {"Not set", "Recycled A4", "Not set", "Not set"}},
    };
    for (const Case& c : cases) {
      init();
      for (const auto& [key, value] : c.settings) Setting(key, value);
      QStringList labels, values;
      bool ran = false;
      WhenWindowOpens([&](QWidget* window) {
        ran = true;
        if (QWidget* box = window->findChild<QWidget*>("otherSettings")) {
          for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->objectName().isEmpty()) labels << label->text();
            else values << label->text();  // a value shown read-only
          }
        }
        QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
      });
      orlix::ScopedJPPanelLink installed(link_);
      QCOMPARE(mainJP(), 0);
      QVERIFY2(ran, c.name);
      QCOMPARE(labels, c.labels);
      QCOMPARE(values, c.values);
      for (const QString& label : labels) QVERIFY2(!label.contains("VX") && !label.contains("num copies"), qPrintable(label));
      QCOMPARE(QString(block_->result), QString("0"));
      for (const auto& [key, value] : c.settings) QCOMPARE(Value(key), QString::fromUtf8(value));
      QCOMPARE(Value("VX_COPIES"), QString("1"));
      QCOMPARE(Value("VXPunch"), QString("ServerPunch"));
      cleanup();
    }
  }

  void cancelHandsNothingBack() {
    bool changed = false;
    WhenWindowOpens([&](QWidget* window) {
      if (auto* media = SettingWidget<QComboBox>(window, "*MediaType")) {
        orlix::uitest::ChooseComboItem(media, 0);
        changed = media->currentIndex() == 0;
      }
      QTest::mouseClick(window->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    });
    orlix::ScopedJPPanelLink installed(link_);
    QCOMPARE(mainJP(), 0);
    QVERIFY(changed);
    QCOMPARE(QString(block_->result), QString("1"));
    QCOMPARE(Value("MediaType"), QString("Transparency"));
  }

  void japaneseQueue() {
    // A Shift-JIS PPD: its texts show as Japanese and a Japanese note comes
    // back as the same UTF-8 the panel handed over.
    block_ = orlix::NewSharedMemoryList();
    link_.block = block_.get();
    entries_ = 0;
    Setting("MediaType", "Plain");
    Setting("Notes1", "受付に届ける");
    SetSharedField(block_->bidi, sizeof block_->bidi, "0");
    SetSharedField(block_->ppdLocation, sizeof block_->ppdLocation, ORLIX_FIXTURES_DIR "/ui/japanese.ppd");
    QString shownItem, shownNote;
    WhenWindowOpens([&](QWidget* window) {
      if (auto* media = SettingWidget<QComboBox>(window, "*MediaType")) shownItem = media->itemText(1);
      if (auto* note = SettingWidget<QLineEdit>(window, "*Notes1")) {
        shownNote = note->text();
        note->selectAll();
        QTest::keyClick(note, Qt::Key_Delete);
        orlix::uitest::CommitText(note, "三階の会議室");
      }
      QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    orlix::ScopedJPPanelLink installed(link_);
    QCOMPARE(mainJP(), 0);
    QCOMPARE(shownItem, QString("OHPフィルム"));
    QCOMPARE(shownNote, QString("受付に届ける"));
    QCOMPARE(Value("Notes1"), QString("三階の会議室"));
  }

  void withoutAReadablePPDTheSettingsAreTextUnderAMessageSayingWhy() {
    struct Case {
      const char* ppd;
      const char* said;  // what the message must name
    } const cases[] = {
        {"", "named no printer description"},
        {"/tmp/orlix-no-such-folder/kavcopy.ppd", "/tmp/orlix-no-such-folder/kavcopy.ppd is not there"},
        {ORLIX_SAMPLES_DIR "/one-page.ps", "is not a printer description (PPD) the driver can read"},
    };
    for (const Case& c : cases) {
      SetSharedField(block_->ppdLocation, sizeof block_->ppdLocation, c.ppd);
      QString said;
      bool field = false;
      WhenWindowOpens([&](QWidget* window) {
        if (auto* problem = window->findChild<QLabel*>("settingsProblem")) said = problem->text();
        field = window->findChild<QLineEdit*>("VXDuplex") != nullptr;
        QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
      });
      orlix::ScopedJPPanelLink installed(link_);
      QCOMPARE(mainJP(), 0);
      QVERIFY2(said.contains(c.said), qPrintable(QString(c.ppd) + ": " + said));
      QVERIFY2(field, c.ppd);
      QCOMPARE(Value("VXDuplex"), QString("None"));
    }
  }

  void lockedAndHiddenKeysFromTheAdministrator() {
    link_.overrideDocument = [] {
      return std::optional<std::string>(
          "<Category name=\"UI-Modification\">\n<Lock>\n<KAVPPD key=\"VXCollate\" value=\"True\"/>\n</Lock>\n"
          "<Show>\n<KAVPPD key=\"MediaType\" value=\"False\"/>\n</Show>\n</Category>\n");
    };
    bool ran = false;
    bool mediaShown = true, collateEnabled = true, duplexShown = false;
    WhenWindowOpens([&](QWidget* window) {
      ran = true;
      mediaShown = SettingWidget<QWidget>(window, "*MediaType") != nullptr;
      duplexShown = SettingWidget<QWidget>(window, "*VXDuplex") != nullptr;
      if (QWidget* collate = SettingWidget<QWidget>(window, "*VXCollate")) collateEnabled = collate->isEnabled();
      QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    orlix::ScopedJPPanelLink installed(link_);
    mainJP();
    QVERIFY(ran);
    QVERIFY(!mediaShown);
    QVERIFY(duplexShown);
    QVERIFY(!collateEnabled);
    QCOMPARE(QString(block_->result), QString("0"));
    QCOMPARE(Value("MediaType"), QString("Transparency"));  // hidden, handed back unchanged
  }
};

QTEST_MAIN(JPModuleWindowTest)
#include "jp_module_window_test.moc"
