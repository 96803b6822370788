// The watermark editor of the driver's JP module (liborlixjp.so, opened as
// the panel opens it): what a person makes in it is the text form the
// command line's --watermark takes, the page picture follows the fields,
// the list keeps at most 20, and the watermark chosen reaches the ticket of
// the next print of orlixpde-print.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>

#include "jobticket/kav_job_ticket.h"
#include "jobticket/kav_watermark.h"
#include "panel/pde_data.h"
#include "print_app_test_support.h"
#include "serverdata/jp_conversation.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/shared_memory_list.h"
#include "ui/queue_host.h"
#include "panel_test_support.h"
#include "ui_test_support.h"
#include "jp_window_support.h"

using namespace orlix;

namespace {

const char kDraft[] = "0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,DRAFT";
const char kCopy[] = "0,0,0,200,200,200,x,0,x,450,x,x,72,Helvetica,COPY";

// The window's Watermarks tab, made current; null when there is none.
QWidget* OpenWatermarks(QWidget* window) {
  auto* tabs = window->findChild<QTabWidget*>();
  QWidget* editor = window->findChild<QWidget*>("watermarkEditor");
  if (!tabs || !editor) return nullptr;
  tabs->setCurrentIndex(tabs->indexOf(editor));
  QCoreApplication::processEvents();
  return editor;
}

template <typename T>
T* Field(QWidget* editor, const char* name) {
  return editor->findChild<T*>(name);
}

// Replaces a spin box's value by typing, as a person does (the value
// follows the keys; Return would be the window's OK).
void TypeInto(QAbstractSpinBox* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClicks(box, text);
}

void TypeText(QLineEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, text);
}

int ComboIndex(QComboBox* combo, const QString& text) { return combo->findText(text); }

// Types `text` one character (code point) at a time, as a keyboard or an
// input method delivers it: a combining accent arrives after its letter.
void TypeCharacters(QWidget* field, const QString& text) {
  for (char32_t cp : text.toUcs4()) {
    const QString one = QString::fromUcs4(&cp, 1);
    QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, one, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, one, Qt::NoModifier);
  }
}

}  // namespace

class WatermarkEditorTest : public QObject {
  Q_OBJECT

  std::unique_ptr<SharedMemoryList> block_;
  JPPanelLink link_;
  int entries_ = 0;

  void Setting(const char* key, const char* value) {
    SetSharedField(block_->keys[entries_], kSharedKeyBytes, key);
    SetSharedField(block_->values[entries_], kSharedValueBytes, value);
    ++entries_;
    SetSharedField(block_->count, sizeof block_->count, std::to_string(entries_));
  }
  QString Value(const char* key) const {
    const int count = std::atoi(block_->count);
    for (int i = 0; i < count; ++i)
      if (QString(block_->keys[i]) == key) return QString::fromUtf8(block_->values[i]);
    return "(missing)";
  }
  void Watermarks(const std::vector<std::string>& forms) {
    for (std::size_t i = 0; i < forms.size(); ++i) {
      SetSharedField(block_->watermarkIds[i], sizeof block_->watermarkIds[i], std::to_string(i));
      SetSharedField(block_->watermarkNames[i], kSharedWatermarkNameBytes, forms[i]);
    }
    SetSharedField(block_->watermarkCount, sizeof block_->watermarkCount, std::to_string(forms.size()));
  }
  std::vector<std::string> ReturnedWatermarks() const {
    std::vector<std::string> out;
    for (const JPWatermarkField& f : SessionWatermarks(*block_)) out.push_back(f.name);
    return out;
  }
  // Opens the module's window on the block and runs `steps` in it.
  void Run(std::function<void(QWidget*)> steps) {
    WhenWindowOpens(std::move(steps));
    ScopedJPPanelLink installed(link_);
    QCOMPARE(mainJP(), 0);
  }

 private slots:
  void init() {
    SetJPModulePath(ORLIX_JP_MODULE);
    ResetSharedMemoryExchange();
    qunsetenv("ORLIX_JP_SCRIPT");
    block_ = NewSharedMemoryList();
    entries_ = 0;
    link_ = JPPanelLink{};
    link_.block = block_.get();
    // As the panel hands them over: no watermark chosen yet.
    Setting("MediaType", "Plain");
    Setting("*VX_WATERMARK", "0");
    Setting("*VX_WATERMARK_FIRSTPAGEONLY", "False");
    Setting("PageSize", "A4");
    SetSharedField(block_->bidi, sizeof block_->bidi, "0");
    SetSharedField(block_->ppdLocation, sizeof block_->ppdLocation, ORLIX_SAMPLES_DIR "/orlix-x7500.ppd");
    Watermarks({kDraft, kCopy});
  }
  void cleanup() {
    UnloadJPModule();
    SetJPModulePath("");
    ResetSharedMemoryExchange();
  }

  // A watermark set up field by field in the editor comes back as the text
  // form `orlixpde print --watermark` takes for it, and that form reads back
  // (through the print path's own reader) as the values chosen.
  void madeInTheEditorIsTheCommandLineForm() {
    QStringList problems;
    Run([&](QWidget* window) {
      QWidget* editor = OpenWatermarks(window);
      if (!editor) {
        problems << "no watermark editor";
        window->close();
        return;
      }
      auto* list = Field<QListWidget>(editor, "watermarkList");
      if (list->count() != 2 || list->item(0)->text() != "DRAFT" || list->item(1)->text() != "COPY")
        problems << "the list does not show the watermarks by their text";
      QTest::mouseClick(Field<QPushButton>(editor, "addWatermark"), Qt::LeftButton);
      TypeText(Field<QLineEdit>(editor, "watermarkText"), "TOP SECRET, DO NOT COPY");
      auto* font = Field<QComboBox>(editor, "watermarkFont");
      uitest::ChooseComboItem(font, ComboIndex(font, "Times-Bold"));
      TypeInto(Field<QSpinBox>(editor, "watermarkSize"), "60");
      TypeInto(Field<QAbstractSpinBox>(editor, "watermarkAngle"), "30.5");
      TypeInto(Field<QSpinBox>(editor, "watermarkAcross"), "-30");
      TypeInto(Field<QSpinBox>(editor, "watermarkUp"), "40");
      uitest::ChooseComboItem(Field<QComboBox>(editor, "watermarkInk"), 0);  // colour
      TypeInto(Field<QSpinBox>(editor, "watermarkRed"), "255");
      TypeInto(Field<QSpinBox>(editor, "watermarkGreen"), "0");
      TypeInto(Field<QSpinBox>(editor, "watermarkBlue"), "0");
      uitest::ChooseComboItem(Field<QComboBox>(editor, "watermarkPages"), 1);  // first page only
      // Values the form cannot hold are not taken.
      auto* size = Field<QSpinBox>(editor, "watermarkSize");
      TypeInto(size, "9999");
      if (size->value() > 720) problems << "a size of 9999 was taken";
      TypeInto(size, "60");
      auto* text = Field<QLineEdit>(editor, "watermarkText");
      QTest::keyClick(text, Qt::Key_End);
      QTest::keyClicks(text, QString(300, 'x'));
      if (text->text().toUtf8().size() > 255) problems << "the text outgrew its field";
      TypeText(text, "TOP SECRET, DO NOT COPY");
      // The new one is the job's watermark.
      auto* choice = Field<QComboBox>(editor, "watermarkForJob");
      uitest::ChooseComboItem(choice, 3);
      QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    QCOMPARE(QString(block_->result), QString("0"));
    const std::vector<std::string> forms = ReturnedWatermarks();
    QCOMPARE(forms.size(), size_t(3));
    QCOMPARE(forms[0], std::string(kDraft));
    QCOMPARE(forms[1], std::string(kCopy));  // untouched: kept to the letter
    const std::string made = "0,-30,40,255,0,0,0,1,0,305,0,0,60,Times-Bold,TOP SECRET, DO NOT COPY";
    QCOMPARE(forms[2], made);
    KAVWatermark read(forms[2].c_str());  // as `orlixpde print --watermark` reads it
    QCOMPARE(read.x_offset(), -30);
    QCOMPARE(read.y_offset(), 40);
    QCOMPARE(read.red(), 255);
    QVERIFY(read.first_page_only());
    QCOMPARE(read.angle_tenths(), 305);
    QCOMPARE(read.font_size(), 60);
    QCOMPARE(read.font_name(), std::string("Times-Bold"));
    QCOMPARE(read.text(), std::string("TOP SECRET, DO NOT COPY"));
    // The choice goes back under the keys the panel reads.
    QCOMPARE(Value("VX_WATERMARK"), QString("3"));
    QCOMPARE(Value("VX_WATERMARK_FIRSTPAGEONLY"), QString("True"));
    QCOMPARE(Value("*VX_WATERMARK"), QString("(missing)"));
  }

  // The watermark font prints Latin 9 only (on this queue): a character it
  // has no place for is refused as it is typed, with a message that names
  // it, instead of being left out of the print. The text that comes back
  // is what the field shows, and it prints as typed.
  void charactersTheFontCannotPrintAreRefused() {
    struct Case {
      const char* name;
      QString typed;
      QString kept;         // what the field holds afterwards
      QString named;        // what the message names; empty: no message
    } const cases[] = {
        {"ascii", "Draft 7", "Draft 7", ""},
        {"latin-9 accents and the euro", QString::fromUtf8("Déjà vu 5 €"), QString::fromUtf8("Déjà vu 5 €"), ""},
        {"cjk", QString::fromUtf8("Entwurf 紙"), "Entwurf ", QString::fromUtf8("“紙” (U+7D19)")},
        {"emoji", QString::fromUtf8("Hi 😀"), "Hi ", QString::fromUtf8("“😀” (U+1F600)")},
        // Composed on the way in: é is in Latin 9, the lone accent is not.
        {"combining accent", QString::fromUtf8("Cafe\u0301"), QString::fromUtf8("Café"), ""},
    };
    for (const Case& c : cases) {
      init();
      QString kept, message;
      bool shown = false, shownAfterMore = true;
      Run([&](QWidget* window) {
        QWidget* editor = OpenWatermarks(window);
        if (!editor) {
          window->close();
          return;
        }
        QTest::mouseClick(Field<QPushButton>(editor, "addWatermark"), Qt::LeftButton);
        auto* text = Field<QLineEdit>(editor, "watermarkText");
        text->selectAll();
        QTest::keyClick(text, Qt::Key_Delete);
        TypeCharacters(text, c.typed);
        kept = text->text();
        auto* problem = Field<QLabel>(editor, "watermarkTextProblem");
        shown = problem && problem->isVisible();
        if (problem) message = problem->text();
        // The next character the font has clears the message.
        TypeCharacters(text, "x");
        shownAfterMore = problem && problem->isVisible();
        QTest::keyClick(text, Qt::Key_Backspace);
        uitest::ChooseComboItem(Field<QComboBox>(editor, "watermarkForJob"), 3);
        QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
      });
      QCOMPARE(kept, c.kept);
      QVERIFY2(shown == !c.named.isEmpty(), c.name);
      if (shown) QVERIFY2(message.contains(c.named), qPrintable(QString(c.name) + ": " + message));
      QVERIFY2(!shownAfterMore, c.name);
      const std::vector<std::string> forms = ReturnedWatermarks();
      QCOMPARE(forms.size(), size_t(3));
      KAVWatermark back(forms[2].c_str());
      QCOMPARE(QString::fromStdString(back.text()), c.kept);
      // Printed as it reads: each character in Latin 9 (the euro sign moved
      // to 0x80 by the watermark resource), nothing left out.
      QByteArray expected;
      for (QChar ch : c.kept) expected += ch == QChar(0x20AC) ? char(0x80) : char(ch.unicode());
      QCOMPARE(QByteArray::fromStdString(back.GetWMTextInHex("English", "Helvetica")), expected.toHex().toUpper());
      cleanup();
    }
  }

  // A stored watermark that arrived another way with such a character is
  // kept as it is, with the message shown while it is open.
  void aStoredWatermarkTheFontCannotPrintIsNamed() {
    const std::string stored = "0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,Entwurf 紙";
    Watermarks({kDraft, stored});
    QString message, renamedTo, renameMessage;
    bool shownForDraft = true;
    Run([&](QWidget* window) {
      QWidget* editor = OpenWatermarks(window);
      if (!editor) {
        window->close();
        return;
      }
      auto* list = Field<QListWidget>(editor, "watermarkList");
      auto* problem = Field<QLabel>(editor, "watermarkTextProblem");
      list->setCurrentRow(0);
      shownForDraft = problem->isVisible();
      list->setCurrentRow(1);
      if (problem->isVisible()) message = problem->text();
      // Renamed in the list (the list's own editor commits the item's text):
      // refused the same way, the old name stays.
      list->setCurrentRow(0);
      list->item(0)->setText(QString::fromUtf8("DRAFT 紙"));
      renamedTo = list->item(0)->text();
      if (problem->isVisible()) renameMessage = problem->text();
      QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    QVERIFY(!shownForDraft);
    QCOMPARE(renamedTo, QString("DRAFT"));
    QVERIFY2(renameMessage.contains(QString::fromUtf8("“紙” (U+7D19)")), qPrintable(renameMessage));
    QVERIFY2(message.contains(QString::fromUtf8("“紙” (U+7D19)")), qPrintable(message));
    const std::vector<std::string> forms = ReturnedWatermarks();
    QCOMPARE(forms.size(), size_t(2));
    QCOMPARE(forms[0], std::string(kDraft));
    QCOMPARE(forms[1], stored);  // untouched: kept to the letter
  }

  // The picture of the page changes with each field that moves or colours
  // the text, and shows the colour chosen.
  void previewFollowsTheFields() {
    QStringList problems;
    Run([&](QWidget* window) {
      QWidget* editor = OpenWatermarks(window);
      auto* preview = editor ? editor->findChild<QWidget*>("watermarkPreview") : nullptr;
      if (!preview) {
        problems << "no preview";
        window->close();
        return;
      }
      Field<QListWidget>(editor, "watermarkList")->setCurrentRow(0);
      QImage before = preview->grab().toImage();
      auto changed = [&](const char* what, std::function<void()> change) {
        change();
        QCoreApplication::processEvents();
        QImage after = preview->grab().toImage();
        if (after == before) problems << QString("the preview did not change with the %1").arg(what);
        before = after;
      };
      changed("angle", [&] { TypeInto(Field<QAbstractSpinBox>(editor, "watermarkAngle"), "-20"); });
      changed("position", [&] { TypeInto(Field<QSpinBox>(editor, "watermarkUp"), "200"); });
      changed("size", [&] { TypeInto(Field<QSpinBox>(editor, "watermarkSize"), "30"); });
      changed("text", [&] { TypeText(Field<QLineEdit>(editor, "watermarkText"), "WIDE WIDE WIDE"); });
      changed("font", [&] {
        auto* font = Field<QComboBox>(editor, "watermarkFont");
        uitest::ChooseComboItem(font, ComboIndex(font, "Courier-Bold"));
      });
      changed("grey level", [&] { TypeInto(Field<QSpinBox>(editor, "watermarkGrey"), "0"); });
      changed("colour", [&] {
        uitest::ChooseComboItem(Field<QComboBox>(editor, "watermarkInk"), 0);
        TypeInto(Field<QSpinBox>(editor, "watermarkRed"), "255");
      });
      int red = 0;
      for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
          QColor c = before.pixelColor(x, y);
          if (c.red() > c.green() + 80 && c.red() > c.blue() + 80) ++red;  // red, also where smoothed
        }
      if (red < 20) problems << QString("the red text shows %1 red pixels").arg(red);
      changed("clear ink", [&] { uitest::ChooseComboItem(Field<QComboBox>(editor, "watermarkInk"), 2); });
      QTest::mouseClick(window->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    QCOMPARE(QString(block_->result), QString("1"));
  }

  // At most 20: Add stops at the twentieth and comes back after a removal.
  void atMostTwentyWatermarks() {
    std::vector<std::string> nineteen;
    for (int i = 0; i < 19; ++i) nineteen.push_back("0,0,0,0,0,0,0,0,0,0,0,0,72,Helvetica,W" + std::to_string(i));
    Watermarks(nineteen);
    QStringList problems;
    Run([&](QWidget* window) {
      QWidget* editor = OpenWatermarks(window);
      auto* add = editor ? Field<QPushButton>(editor, "addWatermark") : nullptr;
      if (!add) {
        problems << "no editor";
        window->close();
        return;
      }
      if (!add->isEnabled()) problems << "Add is off at 19";
      QTest::mouseClick(add, Qt::LeftButton);
      if (add->isEnabled()) problems << "Add is still on at 20";
      QTest::mouseClick(add, Qt::LeftButton);  // refused
      if (Field<QListWidget>(editor, "watermarkList")->count() != 20) problems << "the list passed 20";
      if (!Field<QLabel>(editor, "watermarkCount")->text().contains("20")) problems << "the count does not say 20";
      QTest::mouseClick(Field<QPushButton>(editor, "removeWatermark"), Qt::LeftButton);
      if (!add->isEnabled()) problems << "Add stays off after a removal";
      QTest::mouseClick(add, Qt::LeftButton);
      QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    QCOMPARE(ReturnedWatermarks().size(), size_t(20));
  }

  // orlixpde-print as a person uses it: Full Properties, the Watermarks
  // tab, a new watermark renamed in the list and chosen for the job, OK,
  // Print. The job's ticket carries that watermark, on the first page only,
  // and the list is kept for the queue's next print.
  void chosenWatermarkReachesTheNextPrint() {
    cleanup();
    uitest::PanelFixture f;
    SetJPModulePath(ORLIX_JP_MODULE);
    qunsetenv("ORLIX_JP_SCRIPT");
    const std::string document = f.dir_ + "/doc.ps";
    std::ofstream(document) << "%!PS\nshowpage\n";
    ui::QueueHost* host = nullptr;
    ui::PrintAppWindow::Services services;
    const ui::QueueInfo queue{"Orlix", "Orlix X7500 PS", "ipp://10.1.2.3/queues/orlix", f.ppd_path_};
    services.queues = [&] { return std::vector<ui::QueueInfo>{queue}; };
    services.host = [&](ui::QueueInfo q, const std::string& folder) -> std::unique_ptr<Host> {
      auto made = std::make_unique<ui::QueueHost>(q, folder);
      host = made.get();
      return made;
    };
    services.submit = [&](const std::string&, const std::string&, const std::string&, const ui::JobOptions&) {
      return SubmittedJob{42, ""};
    };
    uitest::JobsCompleteAtOnce(services);
    ui::PrintAppWindow app(QString::fromStdString(document), services);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QVERIFY(app.panel() && host);

    QStringList problems;
    bool ran = false;
    WhenWindowOpens([&](QWidget* window) {
      ran = true;
      QWidget* editor = OpenWatermarks(window);
      if (!editor) {
        problems << "no watermark editor";
        window->close();
        return;
      }
      auto* list = Field<QListWidget>(editor, "watermarkList");
      if (list->count() != 5) problems << QString("%1 watermarks, not the bundle's five").arg(list->count());
      QTest::mouseClick(Field<QPushButton>(editor, "addWatermark"), Qt::LeftButton);
      // Renamed in the list, as a person renames it.
      QTest::mouseClick(Field<QPushButton>(editor, "renameWatermark"), Qt::LeftButton);
      QLineEdit* inPlace = list->findChild<QLineEdit*>();
      if (!inPlace) {
        problems << "the list does not open the name for editing";
      } else {
        inPlace->selectAll();
        QTest::keyClicks(inPlace, "Orlix Q3");
        QTest::keyClick(inPlace, Qt::Key_Return);
      }
      QCoreApplication::processEvents();
      if (Field<QLineEdit>(editor, "watermarkText")->text() != "Orlix Q3") problems << "the rename did not reach the text";
      uitest::ChooseComboItem(Field<QComboBox>(editor, "watermarkPages"), 1);
      auto* choice = Field<QComboBox>(editor, "watermarkForJob");
      uitest::ChooseComboItem(choice, choice->findText("Orlix Q3"));
      // The second of the bundle's watermarks goes.
      list->setCurrentRow(1);
      QTest::mouseClick(Field<QPushButton>(editor, "removeWatermark"), Qt::LeftButton);
      list->setCurrentRow(list->count() - 1);
      QCoreApplication::processEvents();
      uitest::Screenshot(window, "watermark-editor");
      QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    QTest::mouseClick(app.panelView()->findChild<QPushButton*>("fullPropertiesButton"), Qt::LeftButton);
    QTRY_VERIFY(ran);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));

    PDEData& data = *app.panel()->GetPDEDataPtr();
    QCOMPARE(data.watermarks().count(), size_t(5));
    QCOMPARE(data.watermarks().selected(), 4);
    QCOMPARE(data.watermarks().Selected()->text(), std::string("Orlix Q3"));

    QSignalSpy finished(&app, &ui::PrintAppWindow::printFinished);
    QTest::mouseClick(app.printButton(), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.front().at(1).toBool(), true);
    std::optional<std::vector<TicketFragment>> ticket;
    for (const auto& c : host->SentCommands())
      if (c.job_title.rfind("Command_WritePSTemp", 0) == 0) ticket = ParseTicketXml(c.text);
    QVERIFY(ticket);
    std::string resource;
    for (const TicketFragment& fragment : *ticket)
      if (fragment.data.find("KAV Begin Watermark resource") != std::string::npos) resource = fragment.data;
    QVERIFY2(!resource.empty(), "the ticket carries no watermark");
    QVERIFY2(resource.find("/Watermark <4F726C6978205133> def") != std::string::npos, resource.c_str());  // "Orlix Q3"
    QVERIFY(resource.find("/waterMarkAllPages false put") != std::string::npos);

    // The queue keeps the edited list: the next dialog offers it.
    app.panel()->GetUI_PanelPtr()->GetWatermarks(app.panel()->GetUI_PanelPtr()->fields());
    QCOMPARE(data.watermarks().count(), size_t(5));
    QCOMPARE(data.watermarks().At(4)->text(), std::string("Orlix Q3"));
    QVERIFY(data.watermarks().At(1)->text() != "CONFIDENTIAL");
  }
};

QTEST_MAIN(WatermarkEditorTest)
#include "watermark_editor_test.moc"
