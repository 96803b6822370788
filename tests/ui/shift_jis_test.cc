// A Japanese queue whose PPD is in Shift-JIS: the pane, the customization
// dialog, the settings view and the popup job-notes window show its texts
// as Japanese, and the cuts of long names count characters, not bytes.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "panel/ppd_tree.h"
#include "panel/ui_panel.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ui/customize_dialog.h"
#include "ui/job_settings_view.h"
#include "ui/popup_job_notes_window.h"
#include "ui/quick_access_pane.h"
#include "panel_test_support.h"
#include "ui_test_support.h"

using namespace orlix;
using orlix::ui::QtPanelView;

class ShiftJisTest : public QObject {
  Q_OBJECT
 private:
  // Made anew in init for every test and dropped in cleanup, so no choice carries over between
  // tests.
  std::unique_ptr<uitest::PanelFixture> f_;
  // The view is a member of the fixture, so this pointer is valid only while f_ lives.
  QtPanelView* view() { return &f_->view_; }
  QWidget* Shortcut(const char* keyword) { return f_->Shortcut(keyword); }
  // The label drawn beside a shortcut's field.
  QLabel* LabelOf(QWidget* field) {
    // Answers the first pane label whose buddy is `field`, or null. The tests dereference the
    // answer directly, so a missing label ends the run.
    for (QLabel* label : view()->pane()->findChildren<QLabel*>())
      if (label->buddy() == field) return label;
    return nullptr;
  }

 private slots:
  void init() {
    f_ = std::make_unique<uitest::PanelFixture>(uitest::Fixture("ui/japanese.ppd"));
    QVERIFY(f_->Open());
    view()->show();
    QVERIFY(QTest::qWaitForWindowExposed(view()));
  }
  void cleanup() { f_.reset(); }

  void paneShowsJapanese() {
    auto* media = qobject_cast<QComboBox*>(Shortcut("*MediaType"));
    QVERIFY(media);
    QCOMPARE(media->itemText(0), QString("普通紙"));
    QCOMPARE(media->itemText(1), QString("OHPフィルム"));
    QCOMPARE(LabelOf(media)->text(), QString("用紙の種類:"));

    // 26 characters (52 bytes in Shift-JIS, 78 in UTF-8): the first 21 and "...".
    auto* offset = qobject_cast<QCheckBox*>(Shortcut("*VXOffsetStack"));
    QVERIFY(offset);
    QCOMPARE(offset->text(), QString("長い印刷ジョブを一部ずつずらして排紙トレイ..."));
    // The tooltip keeps all 26 characters of the name.
    QCOMPARE(offset->toolTip(), QString("長い印刷ジョブを一部ずつずらして排紙トレイに出す設定"));

    // A Japanese note name of 15 characters and more: the first 11 and "...".
    auto* notes = qobject_cast<QLineEdit*>(Shortcut("*Notes1"));
    QVERIFY(notes);
    // The label is cut to 11 characters plus "...", and its tooltip gives the whole name.
    QCOMPARE(LabelOf(notes)->text(), QString("ジョブのメモと配達先の..."));
    QCOMPARE(LabelOf(notes)->toolTip(), QString("ジョブのメモと配達先の部屋番号"));
    QCOMPARE(notes->text(), QString("受付に届ける"));

    // The note allows 10 characters: six Japanese ones (18 bytes) fit.
    notes->selectAll();
    // The field is emptied first, so the committed text replaces the fixture's note instead of
    // adding to it.
    QTest::keyClick(notes, Qt::Key_Delete);
    uitest::CommitText(notes, "三階の会議室");
    QCOMPARE(notes->text(), QString("三階の会議室"));
    // Value answers UTF-8 even though the PPD is in Shift-JIS.
    QCOMPARE(f_->Value("*Notes1"), std::string("三階の会議室"));

    uitest::ChooseComboItem(qobject_cast<QComboBox*>(Shortcut("*VXDuplex")), 1);
    // The model stores the choice's PPD keyword, not its Japanese text.
    QCOMPARE(f_->Value("*VXDuplex"), std::string("DuplexNoTumble"));
    uitest::Screenshot(view(), "panel-japanese");
  }

  void customizeDialogShowsJapanese() {
    QStringList groups, controls, chosen;
    // The callback runs while the modal dialog is open. It only collects texts and then cancels,
    // so the checks come after the customize click returns.
    uitest::OnModal(view(), PanelWindow::kCustomizationDialog, [&] {
      ui::CustomizeDialog* dialog = view()->customizeDialog();
      QTreeWidget* outline = dialog->findChild<QTreeWidget*>("availableShortcuts");
      for (int g = 0; outline && g < outline->topLevelItemCount(); ++g) {
        // Group titles are trimmed before comparing.
        groups << outline->topLevelItem(g)->text(0).trimmed();
        for (int c = 0; c < outline->topLevelItem(g)->childCount(); ++c)
          controls << outline->topLevelItem(g)->child(c)->text(0);
      }
      for (int r = 0; r < dialog->table()->rowCount(); ++r) chosen << dialog->table()->item(r, 0)->text();
      QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(view()->customizeButton(), Qt::LeftButton);
    QVERIFY2(groups.contains("用紙と両面"), qPrintable(groups.join(",")));
    QVERIFY2(controls.contains("両面印刷"), qPrintable(controls.join(",")));
    QVERIFY2(chosen.contains("用紙の種類"), qPrintable(chosen.join(",")));
  }

  void settingsViewShowsJapanese() {
    // Built straight from the panel's PPD, without the pane, to check the translated texts and
    // group titles.
    ui::JobSettingsView settings(f_->panel_->getPPDPtr());
    auto* duplex = qobject_cast<QComboBox*>(settings.widgetFor("*VXDuplex"));
    QVERIFY(duplex);
    QCOMPARE(duplex->itemText(2), QString("短辺とじ"));
    QCOMPARE(settings.groupOf("*VXDuplex")->title(), QString("用紙と両面"));
  }

  void popupJobNoteInJapanese() {
    QString label;
    bool asked = false;
    uitest::OnModal(view(), PanelWindow::kPopupJobNotes1, [&] {
      asked = true;
      ui::PopupJobNotesWindow* w = view()->popupJobNotesWindow(PanelWindow::kPopupJobNotes1);
      for (QLabel* l : w->findChildren<QLabel*>())
        if (l->buddy() == w->rowField(0)) label = l->text();
      // Ten characters where the note allows eight: cut to eight characters.
      uitest::CommitText(w->rowField(0), "山田花子です日本語だ");
      QCOMPARE(w->rowText(0), QString("山田花子です日本"));
      uitest::Screenshot(w, "popup-job-notes-japanese");
      QTest::mouseClick(w->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    // OK in the job-notes window lets the print go ahead.
    QVERIFY(f_->panel_->shouldPrint());
    QVERIFY(asked);
    QVERIFY2(label.startsWith("利用者名"), qPrintable(label));
    // The stored value is the eight characters the field kept, not the ten typed.
    QCOMPARE(f_->Value("*VXAcctUser"), std::string("山田花子です日本"));
  }
};

QTEST_MAIN(ShiftJisTest)
#include "shift_jis_test.moc"
