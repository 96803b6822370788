// The Printer tab of the driver's JP module (opened as the panel opens it),
// fed the sections the queue's command processor writes for the print
// server stand-in: tray levels as bars ("unknown" where the server does not
// say), toner bars named by colour, facts and features under readable,
// translated labels, and every row reachable at the window's default size.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "panel/string_tables.h"
#include "serverdata/diagnostics.h"
#include "serverdata/jp_conversation.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/section_data.h"
#include "serverdata/server_data_texts.h"
#include "serverdata/shared_memory_list.h"
#include "ui_test_support.h"
#include "jp_window_support.h"

using orlix::SetSharedField;

namespace {

// What the stand-in reports, as the command processor writes it: three
// trays (the manual feed's level unknown), four toners and a waste box
// whose level is unknown, facts and features.
const wchar_t kTrays[] =
    L"3:tray-1@Letter@stationery@tray-1@ready@sheetFeedAutoRemovableTray@na_letter_8.5x11in@@85@500:"
    L"tray-2@A4@stationery@tray-2@ready@sheetFeedAutoRemovableTray@iso_a4_210x297mm@@40@1500:"
    L"manual@Tabloid@cardstock@manual@ready@sheetFeedManual@na_ledger_11x17in@@-2@100:";
const wchar_t kToners[] =
    L"5\nBlack Toner@72@100@black@72@100@1\nCyan Toner@55@100@cyan@55@100@2\n"
    L"Magenta Toner@18@100@magenta@18@100@3\nYellow Toner@90@100@#FFFF00@90@100@4\n"
    L"Waste Toner Box@-2@100@NULL@-2@100@5\n";
const wchar_t kFacts[] =
    L"print:ServerName\n7.5.2:ServerVersion\nOrlix X7500 Print Server:ProductFamily\nYes:PSSupport\nNo:PCLSupport\n"
    L"12 GB:RIPCacheSize\n";
const wchar_t kFeatures[] = L"Duplex=Yes\nColor=Yes\nStaple=No\nPunch=No\nPDF=Yes\nJobPresets=No\nMaxCopies=9999\n";

struct Shown {
  QStringList labels;                   // every label text of the page
  std::map<QString, QString> bars;      // bar name -> its text
  std::map<QString, int> values, maxima;  // bar name -> value, maximum
  QStringList unreachable;              // rows that cannot be scrolled into view
  QSize windowSize;
};

}  // namespace

class JPPrinterTabTest : public QObject {
  Q_OBJECT

  std::unique_ptr<SharedMemoryList> block_;
  orlix::JPPanelLink link_;
  std::string bidi_;

  static std::string Folder() { return orlix::StringTableFolderFor(PanelLanguageTag()); }

  void AddSection(const char* key, const std::wstring& text) {
    orlix::ScopedDiagnosticCapture quiet;
    std::string bytes = orlix::WideToSectionBytes(text);
    QVERIFY(fileWriteData(key, bytes.data(), bytes.size(), &bidi_));
  }

  // Opens the window, reads its Printer tab at the default size, cancels.
  Shown Run() {
    Shown shown;
    bool ran = false;
    WhenWindowOpens([&](QWidget* window) {
      ran = true;
      auto* tabs = window->findChild<QTabWidget*>();
      auto* page = window->findChild<QScrollArea*>("printerPage");
      if (!tabs || !page) {
        window->close();
        return;
      }
      tabs->setCurrentWidget(page);
      QCoreApplication::processEvents();
      shown.windowSize = window->size();
      for (QLabel* label : page->findChildren<QLabel*>()) shown.labels << label->text();
      for (QProgressBar* bar : page->findChildren<QProgressBar*>()) {
        shown.bars[bar->objectName()] = bar->text();
        shown.values[bar->objectName()] = bar->value();
        shown.maxima[bar->objectName()] = bar->maximum();
      }
      // Each row's widgets scroll into view whole.
      QList<QWidget*> rows;
      for (QLabel* label : page->findChildren<QLabel*>()) rows << label;
      for (QProgressBar* bar : page->findChildren<QProgressBar*>()) rows << bar;
      for (QWidget* w : rows) {
        page->ensureWidgetVisible(w, 0, 0);
        QCoreApplication::processEvents();
        QRect r(w->mapTo(page->viewport(), QPoint(0, 0)), w->size());
        if (!page->viewport()->rect().contains(r)) shown.unreachable << w->objectName() + " '" + w->property("text").toString() + "'";
      }
      if (page->widget()->minimumSizeHint().width() > page->viewport()->width() &&
          page->horizontalScrollBar()->maximum() == 0)
        shown.unreachable << "the page is wider than the window";
      QTest::keyClick(window, Qt::Key_Escape);
    });
    orlix::ScopedJPPanelLink installed(link_);
    mainJP();
    UnloadJPModule();
    if (!ran) shown.unreachable << "the window did not open";
    return shown;
  }

 private slots:
  void init() {
    orlix::SetJPModulePath(ORLIX_JP_MODULE);
    orlix::ResetSharedMemoryExchange();
    qunsetenv("ORLIX_JP_SCRIPT");
    block_ = orlix::NewSharedMemoryList();
    link_ = orlix::JPPanelLink{};
    link_.block = block_.get();
    bidi_.clear();
    SetSharedField(block_->keys[0], kSharedKeyBytes, "VXDuplex");
    SetSharedField(block_->values[0], kSharedValueBytes, "None");
    SetSharedField(block_->count, sizeof block_->count, "1");
    SetSharedField(block_->bidi, sizeof block_->bidi, "1");
    SetSharedField(block_->pluginVersion, sizeof block_->pluginVersion, "1.0.3");
    SetSharedField(block_->ppdLocation, sizeof block_->ppdLocation, ORLIX_SAMPLES_DIR "/orlix-x7500.ppd");
    AddSection("BidiData", orlix::FormatBidiDataHeader(L"en", L"" ORLIX_SAMPLES_DIR "/orlix-x7500.ppd", L"srv") +
                               L"<Device/></SMDData>");
    AddSection("TrayInfo", kTrays);
    AddSection("TonerInfo", kToners);
    AddSection("ServerInfo", kFacts);
    AddSection("ServerFeatureSupport", kFeatures);
    link_.bidiDataCopy = [this] { return bidi_; };
  }
  void cleanup() {
    UnloadJPModule();
    orlix::SetJPModulePath("");
    orlix::ResetSharedMemoryExchange();
  }

  void levelsAndLabels() {
    if (Folder() != "en") QSKIP("the English texts: run with LANGUAGE=en_US");
    Shown shown = Run();
    QVERIFY2(shown.unreachable.isEmpty(), qPrintable(shown.unreachable.join("; ")));
    // Trays: their level of their capacity; the manual feed's is unknown.
    QCOMPARE(shown.values["tray0Level"], 85);
    QCOMPARE(shown.maxima["tray0Level"], 500);
    QCOMPARE(shown.bars["tray0Level"], QString("85 of 500 sheets"));
    QCOMPARE(shown.values["tray1Level"], 40);
    QCOMPARE(shown.maxima["tray1Level"], 1500);
    QCOMPARE(shown.bars["tray2Level"], QString("unknown"));
    QCOMPARE(shown.values["tray2Level"], 0);
    // Toner in percent, named by colour (a colour given as RGB too).
    const std::pair<const char*, int> toners[] = {{"toner0Level", 72}, {"toner1Level", 55}, {"toner2Level", 18},
                                                  {"toner3Level", 90}};
    for (auto [name, level] : toners) {
      QCOMPARE(shown.values[name], level);
      QCOMPARE(shown.maxima[name], 100);
      QCOMPARE(shown.bars[name], QString("%1%").arg(level));
    }
    QCOMPARE(shown.bars["toner4Level"], QString("unknown"));
    for (const char* text : {"Black", "Cyan", "Magenta", "Yellow", "Waste Toner Box"})
      QVERIFY2(shown.labels.contains(text), text);
    // Trays and their media in words, the paper as the PPD names it.
    for (const char* text : {"Tray 1", "Tray 2", "Manual feed", "US Letter", "A4", "Plain paper", "Card stock"})
      QVERIFY2(shown.labels.contains(text), text);
    // Facts and features under readable labels, never the raw names.
    for (const char* text : {"Server name:", "Server version:", "Product family:", "PostScript support:",
                             "Two-sided printing:", "Most copies per job:", "Driver version:",
                             "RIP cache size:"})
      QVERIFY2(shown.labels.contains(text), text);
    QVERIFY(shown.labels.contains("Orlix X7500 Print Server"));
    QVERIFY(shown.labels.contains("9999"));
    QVERIFY(shown.labels.contains("1.0.3"));
    for (const QString& text : shown.labels) {
      for (const char* raw : {"ServerName", "ProductFamily", "PSSupport", "MaxCopies", "tray-1", "stationery", "-2"})
        QVERIFY2(!text.contains(raw), qPrintable(text));
    }
    for (const auto& [name, text] : shown.bars) QVERIFY2(!text.contains("-2"), qPrintable(name + ": " + text));
  }

  // The module reads the language once, from the environment, as the
  // panel does: ctest runs this program a second time in German.
  void labelsFromTheStringTables() {
    if (Folder() != "de") QSKIP("the German texts: run with LANGUAGE=de_DE");
    Shown shown = Run();
    QVERIFY2(shown.unreachable.isEmpty(), qPrintable(shown.unreachable.join("; ")));
    for (const char* text : {"Servername:", "Produktfamilie:", "Zweiseitiger Druck:", "Fach 1", "Schwarz", "Cyan",
                             "Normalpapier", "unbekannt"})
      QVERIFY2(shown.labels.contains(text) || std::count_if(shown.bars.begin(), shown.bars.end(),
                                                             [&](const auto& b) { return b.second == text; }),
               text);
    QCOMPARE(shown.bars["tray0Level"], QString("85 von 500 Blatt"));
  }

  // Many trays and toners: the page scrolls, every row can be reached.
  void everyRowReachableWithManyTrays() {
    bidi_.clear();
    AddSection("BidiData", orlix::FormatBidiDataHeader(L"en", L"" ORLIX_SAMPLES_DIR "/orlix-x7500.ppd", L"srv") +
                               L"<Device/></SMDData>");
    std::wstring trays = L"12:";
    for (int i = 1; i <= 12; ++i)
      trays += L"tray-" + std::to_wstring(i) + L"@A4@stationery@EMPTY@EMPTY@EMPTY@@@" + std::to_wstring(i * 10) + L"@500:";
    AddSection("TrayInfo", trays);
    AddSection("TonerInfo", kToners);
    AddSection("ServerInfo", kFacts);
    AddSection("ServerFeatureSupport", kFeatures);
    Shown shown = Run();
    QVERIFY2(shown.unreachable.isEmpty(), qPrintable(shown.unreachable.join("; ")));
    QCOMPARE(shown.values["tray11Level"], 120);
    QVERIFY(shown.windowSize.height() <= 600);  // the default size, not grown to fit
  }
};

QTEST_MAIN(JPPrinterTabTest)
#include "jp_printer_tab_test.moc"
