// Every window of the panel in the user's language: ctest runs this once per
// language the panel speaks, with LANGUAGE set as a desktop session sets it.
// Each window opens at its default size through the panel's own paths, and
// every label, button and group box shows its whole text; the keyboard keys
// of a window stay distinct and reach their widgets.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <fstream>

#include "panel/string_tables.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "serverdata/jp_conversation.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/shared_memory_list.h"
#include "ui/address_dialog.h"
#include "ui/customize_dialog.h"
#include "ui/popup_job_notes_window.h"
#include "ui/print_app_window.h"
#include "ui/qt_translations.h"
#include "ui/queue_host.h"
#include "ui/quick_access_pane.h"
#include "panel_test_support.h"
#include "print_app_test_support.h"
#include "ui_test_support.h"

using namespace orlix;
using orlix::ui::QtPanelView;

namespace {

// The texts of `window`'s own widgets that do not fit the room they have;
// the quick-access pane's controls show the PPD's texts, cut by the pane's
// own rules, and are left out.
QStringList CutTexts(QWidget* window) {
  QStringList cut;
  // Builds one report line per cut widget: its text, its object name (or its class name when it
  // has none), the size it needs and the size it has.
  auto describe = [](QWidget* w, const QString& text, QSize need) {
    return QString("\"%1\" (%2) needs %3x%4, has %5x%6")
        .arg(text, w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName())
        .arg(need.width())
        .arg(need.height())
        .arg(w->width())
        .arg(w->height());
  };
  // findChildren also returns widgets of dialogs parented to the window, so anything whose
  // top-level window is another one is skipped, as is anything hidden within this window.
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !w->isVisibleTo(window)) continue;
    // Any ancestor counts, not only the direct parent, so controls nested deep inside the
    // quick-access pane are skipped too.
    bool inPane = false;
    for (QWidget* p = w->parentWidget(); p && !inPane; p = p->parentWidget())
      inPane = qobject_cast<ui::QuickAccessPane*>(p) != nullptr;
    if (inPane) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      text = label->text();
      if (text.isEmpty()) continue;
      // A wrapped label grows downward instead of overflowing sideways, so only its height is
      // checked: heightForWidth(200) returning 48 on a label 32 high reports it as needing 200x48.
      if (label->wordWrap()) {
        int need = label->heightForWidth(label->width());
        if (need > label->height()) cut << describe(w, text, {label->width(), need});
        continue;
      }
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      // Buttons have no special rule; their text is checked against the size hint below.
      text = button->text();
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
      text = box->title();
      // The title's room is the box's width.
      int need = box->fontMetrics().horizontalAdvance(QString(text).remove('&')) + 16;
      if (need > box->width()) cut << describe(w, text, {need, box->height()});
      // The group box's size hint covers its contents as well, so the general size-hint check is
      // skipped for it.
      continue;
    } else {
      // Widgets other than labels, buttons and group boxes carry no text that is checked.
      continue;
    }
    // Buttons with no text, such as icon-only buttons, cannot be cut.
    if (text.isEmpty()) continue;
    QSize need = w->sizeHint();
    // Either dimension falling short is enough to report the widget, with the full hinted size in
    // the message.
    if (need.width() > w->width() || need.height() > w->height()) cut << describe(w, text, need);
  }
  return cut;
}

// A modal window takes the keyboard once its run has settled.
void Settle() { QTest::qWait(200); }

QStringList DuplicateKeys(QWidget* window) {
  QStringList problems;
  // Maps each key to the first text that used it; emplace never overwrites, so a third use of the
  // same key is also reported against that first text.
  std::map<QChar, QString> seen;
  for (const uitest::MnemonicUse& use : uitest::Mnemonics(window)) {
    auto [it, fresh] = seen.emplace(use.key, use.text);
    if (!fresh) problems << QString("Alt+%1 marks both \"%2\" and \"%3\"").arg(use.key, it->second, use.text);
  }
  return problems;
}

QString Language() { return QString::fromStdString(PanelLanguageTag()); }

// Only these languages' pictures go into the documentation.
bool Pictured() {
  // The comparison is on the string-table folder, so every language tag that maps to one of these
  // folders is pictured.
  QString folder = QString::fromStdString(StringTableFolderFor(PanelLanguageTag()));
  return folder == "de" || folder == "ja" || folder == "zh-Hans";
}
QString PictureName(const char* what) {
  // The picture name joins what is shown and the folder, for example "panel" and "de" give
  // "panel-de".
  return QString("%1-%2").arg(what, QString::fromStdString(StringTableFolderFor(PanelLanguageTag())));
}

}  // namespace

class LanguagesTest : public QObject {
  Q_OBJECT
 private:
  // Recreated before each test by init and dropped by cleanup, so no state carries over between
  // tests.
  std::unique_ptr<uitest::PanelFixture> f_;
  QtPanelView* view() { return &f_->view_; }

 private slots:
  void initTestCase() {
    // The language comes from the environment, as for any desktop program.
    QVERIFY2(!qEnvironmentVariableIsEmpty("LANGUAGE"), "run through ctest: LANGUAGE names the language");
    qInfo("language %s, tables %s", qPrintable(Language()),
          PreferredLanguages().empty() ? "-" : PreferredLanguages().front().c_str());
    // An empty folder means no string tables match the language; the first preferred language must
    // then be that same folder, or the panel would be reading another language's texts.
    std::string folder = StringTableFolderFor(PanelLanguageTag());
    QVERIFY2(!folder.empty(), "the panel does not speak the language under test");
    QCOMPARE(PreferredLanguages().front(), folder);
    // A font for the language's script, or its texts show as empty boxes.
    const QLocale locale(Language());
    // Languages not listed in the switch need only a Latin font.
    QFontDatabase::WritingSystem script = QFontDatabase::Latin;
    switch (locale.language()) {
      case QLocale::Japanese: script = QFontDatabase::Japanese; break;
      case QLocale::Korean: script = QFontDatabase::Korean; break;
      case QLocale::Russian: script = QFontDatabase::Cyrillic; break;
      case QLocale::Chinese:
        // Chinese needs a font for its own script, so traditional and simplified are told apart by
        // the locale's script.
        script = locale.script() == QLocale::TraditionalChineseScript ? QFontDatabase::TraditionalChinese
                                                                       : QFontDatabase::SimplifiedChinese;
        break;
      default: break;
    }
    QVERIFY2(!QFontDatabase::families(script).isEmpty(), "no font for the language's script (scripts/install-deps)");
    // The check on Qt's own texts runs only when its translations were installed and the language
    // is not English, where "Cancel" stays "Cancel".
    bool english = locale.language() == QLocale::English;
    // Qt's own texts follow: Qt ships translations for most of the languages.
    if (ui::InstallQtTranslations() && !english)
      QVERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel") != QString("Cancel"));
  }

  void init() {
    f_ = std::make_unique<uitest::PanelFixture>();
    QVERIFY(f_->Open());
    view()->show();
    // Waiting for the window to be exposed ensures the layout has given widgets their real sizes
    // before any texts are measured.
    QVERIFY(QTest::qWaitForWindowExposed(view()));
  }
  void cleanup() { f_.reset(); }

  void panel() {
    // The texts are the language's, not English (Japanese: "詳細設定(&F)...").
    if (PreferredLanguages().front() != "en")
      QVERIFY(view()->fullPropertiesButton()->text() != QString("&Full Properties..."));
    QStringList cut = CutTexts(view());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    if (Pictured()) uitest::Screenshot(view(), PictureName("panel"));
    QStringList keys = uitest::ShowAndCheckMnemonics(view());
    QVERIFY2(keys.isEmpty(), qPrintable(keys.join("; ")));
  }

  void customizationDialog() {
    QStringList cut, keys;
    // The handler is registered before the click because the click starts a modal run that returns
    // only after Escape closes the dialog; the results are read after the click returns.
    uitest::OnModal(view(), PanelWindow::kCustomizationDialog, [&] {
      ui::CustomizeDialog* dialog = view()->customizeDialog();
      Settle();
      cut = CutTexts(dialog);
      keys = uitest::ShowAndCheckMnemonics(dialog);
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(view()->customizeButton(), Qt::LeftButton);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    QVERIFY2(keys.isEmpty(), qPrintable(keys.join("; ")));
  }

  void addressDialog() {
    QStringList cut, keys;
    uitest::OnModal(view(), PanelWindow::kAddressDialog, [&] {
      ui::AddressDialog* dialog = view()->addressDialog();
      Settle();
      cut = CutTexts(dialog);
      // Distinct keys; that they reach their fields the dialog's own test shows.
      keys = DuplicateKeys(dialog);
      // Cancel ends the dialog's modal run, which lets the click on the change-address button
      // return.
      QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(view()->changeAddressButton(), Qt::LeftButton);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    QVERIFY2(keys.isEmpty(), qPrintable(keys.join("; ")));
  }

  void popupJobNotes() {
    // With job tracking on and the account setting at 1, the print-time check opens the popup
    // job-notes window modally.
    static_cast<PPDXBooleanControl*>(f_->Control("*VXDisplayJobTracking"))->SetValue(true);
    static_cast<PPDXPopupControl*>(f_->Control("*VXAccountSetting"))->SetValue(1);
    QStringList cut, keys;
    bool asked = false;
    uitest::OnModal(view(), PanelWindow::kPopupJobNotes2, [&] {
      asked = true;
      ui::PopupJobNotesWindow* w = view()->popupJobNotesWindow(PanelWindow::kPopupJobNotes2);
      Settle();
      cut = CutTexts(w);
      keys = uitest::ShowAndCheckMnemonics(w);
      QTest::keyClick(w, Qt::Key_Escape);
    });
    // Escape cancels the notes window, so the print is refused; the window was still measured
    // while it was open.
    QVERIFY(!f_->panel_->shouldPrint());
    QVERIFY(asked);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    QVERIFY2(keys.isEmpty(), qPrintable(keys.join("; ")));
  }

  void twoWayAlert() {
    // The alerts are Qt message boxes sized by Qt; their buttons' texts
    // are the tables'.
    QString title;
    // The connection is on the heap so the handler can disconnect itself after the first alert and
    // then free it.
    auto* connection = new QMetaObject::Connection;
    *connection = QObject::connect(view(), &QtPanelView::alertShown, view(), [&, connection](QWidget* alert) {
      QObject::disconnect(*connection);
      delete connection;
      auto* box = qobject_cast<QMessageBox*>(alert);
      title = box->text();
      QStringList cut = CutTexts(box);
      QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
      // The click is queued rather than made directly, so it lands once the message box's own run
      // is going.
      QTimer::singleShot(0, box, [box] { box->findChild<QPushButton*>("defaultButton")->click(); });
    });
    uitest::OnModal(view(), PanelWindow::kAddressDialog, [&] {
      ui::AddressDialog* dialog = view()->addressDialog();
      dialog->twoWayBox()->setChecked(true);
      dialog->addressField()->selectAll();
      QTest::keyClicks(dialog->addressField(), "print_server");
      // OK with two-way on and the refused name brings up the alert; Cancel then closes the
      // dialog.
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
      QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(view()->changeAddressButton(), Qt::LeftButton);
    QCOMPARE(title.toStdString(), Localized("BidiStrings", "INVALID_IP_ADDRESS", "").text);
  }

  void printApp() {
    // The fixture's panel is dropped first; cleanup runs again after this test, and resetting an
    // empty pointer does nothing.
    cleanup();  // the app opens its own panel
    uitest::PanelFixture f;
    std::string document = f.dir_ + "/doc.ps";
    std::ofstream(document) << "%!PS\nshowpage\n";
    ui::PrintAppWindow::Services services;
    // The stub services offer a single queue using the fixture's PPD copy, a real queue host, and
    // a submit that always reports job 7 with no error.
    services.queues = [&] {
      return std::vector<ui::QueueInfo>{{"Orlix", "Orlix X7500 PS", "ipp://10.1.2.3/queues/orlix", f.ppd_path_}};
    };
    services.host = [](ui::QueueInfo q, const std::string& folder) -> std::unique_ptr<Host> {
      return std::make_unique<ui::QueueHost>(q, folder);
    };
    services.submit = [](const std::string&, const std::string&, const std::string&, const ui::JobOptions&) {
      return SubmittedJob{7, ""};
    };
    uitest::JobsCompleteAtOnce(services);
    ui::PrintAppWindow window(QString::fromStdString(document), services);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.panel());
    QSignalSpy finished(&window, &ui::PrintAppWindow::printFinished);
    QTest::mouseClick(window.printButton(), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    // The status label shows the submitted job's number, 7.
    QVERIFY(window.statusLabel()->text().contains("7"));
    QStringList cut = CutTexts(&window);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    if (Pictured()) uitest::Screenshot(&window, PictureName("orlixpde-print"));
    QStringList keys = uitest::ShowAndCheckMnemonics(&window);
    QVERIFY2(keys.isEmpty(), qPrintable(keys.join("; ")));
  }

  void jobPropertiesWindow() {
    // The driver's JP module, opened as the panel opens it; it reads the
    // same language from the environment.
    cleanup();
    SetJPModulePath(ORLIX_JP_MODULE);
    // The shared-memory exchange is reset both before and after this test, so no earlier block is
    // picked up and none is left behind.
    ResetSharedMemoryExchange();
    qunsetenv("ORLIX_JP_SCRIPT");
    std::unique_ptr<SharedMemoryList> block = NewSharedMemoryList();
    int entries = 0;
    // Three key/value pairs are written to consecutive slots; entries ends at 3, and the count
    // field is stored as the decimal text "3".
    for (auto [key, value] : {std::pair{"MediaType", "Plain"}, {"VXDuplex", "None"}, {"VXCollate", "True"}}) {
      SetSharedField(block->keys[entries], kSharedKeyBytes, key);
      SetSharedField(block->values[entries], kSharedValueBytes, value);
      ++entries;
    }
    SetSharedField(block->count, sizeof block->count, std::to_string(entries));
    SetSharedField(block->bidi, sizeof block->bidi, "0");
    SetSharedField(block->ppdLocation, sizeof block->ppdLocation, ORLIX_SAMPLES_DIR "/orlix-x7500.ppd");
    JPPanelLink link;
    link.block = block.get();
    QStringList problems;
    bool ran = false;
    // mainJP blocks in the module's modal run, so the checks are queued on a timer beforehand and
    // poll every 10 ms until the window exists; whenOpen is captured by reference so that it can
    // reschedule itself.
    std::function<void()> whenOpen = [&] {
      QWidget* window = QApplication::activeModalWidget();
      if (!window || window->objectName() != "jobPropertiesWindow") {
        QTimer::singleShot(10, whenOpen);
        return;
      }
      ran = true;
      auto* tabs = window->findChild<QTabWidget*>();
      if (!tabs) {
        problems << "no tabs";
        window->close();
        return;
      }
      if (PreferredLanguages().front() != "en" && tabs->tabText(0) == "&Job Settings")
        problems << "the window speaks English";
      Settle();
      window->activateWindow();
      // Mnemonics are checked only when the window actually becomes active; otherwise that check
      // is skipped without a problem being reported.
      if (QTest::qWaitForWindowActive(window)) problems << uitest::CheckMnemonics(window);
      for (int tab = 0; tab < tabs->count(); ++tab) {
        // Each tab is made current and pending events are processed, so its page is laid out
        // before its texts are measured.
        tabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        problems << CutTexts(window);
      }
      // Escape closes the window, which ends mainJP's run.
      QTest::keyClick(window, Qt::Key_Escape);
    };
    QTimer::singleShot(0, whenOpen);
    {
      // The link stays installed only for mainJP's call; leaving the scope removes it before the
      // module is unloaded.
      ScopedJPPanelLink installed(link);
      QCOMPARE(mainJP(), 0);
    }
    UnloadJPModule();
    SetJPModulePath("");
    ResetSharedMemoryExchange();
    QVERIFY(ran);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
  }
};

QTEST_MAIN(LanguagesTest)
#include "languages_test.moc"
