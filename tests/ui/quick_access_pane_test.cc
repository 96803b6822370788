// The quick-access pane driven like a person would: clicks on popup items
// and check boxes, typing into job-note fields.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include "customize/customize_pane_controller.h"
#include "jobticket/model_lookup.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ui/quick_access_pane.h"
#include "ui_test_support.h"

using namespace orlix;
using orlix::ui::QuickAccessPane;

namespace {
// A shortcut entry: the name the pane shows and the PPD keyword it controls.
QuickAccessEntry E(const char* name, const char* keyword) { return {name, keyword}; }

// Relies on the combo box's default QStandardItemModel; a combo with another model would give a
// null model here.
bool ItemEnabled(QComboBox* combo, int index) {
  auto* model = qobject_cast<QStandardItemModel*>(combo->model());
  return model->item(index)->isEnabled();
}
}  // namespace

class QuickAccessPaneTest : public QObject {
  Q_OBJECT
 private:
  // The three are rebuilt by each Show and dropped by cleanup in reverse order: the pane is bound
  // to the controller, and the controller was made on the model.
  std::unique_ptr<KAVPPD> model_;
  std::unique_ptr<CustomizePaneController> controller_;
  std::unique_ptr<QuickAccessPane> pane_;

  // Parses the fixture afresh every time, so each test, and each second Show within a test, starts
  // from the PPD's defaults with only `shortcuts` on the pane.
  void Show(std::vector<QuickAccessEntry> shortcuts) {
    model_ = uitest::ParseFixture(uitest::Fixture("customize/quick_access.ppd"));
    QVERIFY(model_->IsValidPPD());
    controller_ = std::make_unique<CustomizePaneController>(model_.get());
    controller_->SetResourceFolder(ORLIX_RESOURCES_DIR);
    controller_->SetShortcuts(std::move(shortcuts));
    pane_ = std::make_unique<QuickAccessPane>();
    pane_->resize(520, 170);
    ui::BindToController(pane_.get(), controller_.get());
    pane_->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane_.get()));
  }
  // A control's tag is its shortcut's position in the list given to Show. The answer is null when
  // there is no such tag or the widget is of another type.
  template <class W>
  W* Control(int tag) {
    return qobject_cast<W*>(pane_->controlWithTag(tag));
  }
  // Tags 0 and 1 are pop-ups, 2 is a Boolean and 3 is a job note, which the tests below rely on.
  const std::vector<QuickAccessEntry> kFour = {
      E("Paper Type", "*MediaType"), E("Print on Both Sides", "*VXDuplex"),
      E("Offset Stacking for Long Jobs", "*VXOffsetStackingForLongJobs"),
      E("Account Number", "*VXAcctID")};

 private slots:
  void cleanup() {
    pane_.reset();
    controller_.reset();
    model_.reset();
  }

  void scrollerFromFiveShortcuts() {
    Show(kFour);
    // With four shortcuts, 150 is two rows of 75 (two controls to a row), so nothing needs a
    // scroller.
    QCOMPARE(pane_->widget()->height(), 150);
    QCOMPARE(pane_->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(pane_->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    uitest::Screenshot(pane_.get(), "quick-access-pane");

    auto five = kFour;
    five.push_back(E("Notes 1", "*Notes1"));
    Show(five);
    QCOMPARE(pane_->widget()->height(), 300);
    QCOMPARE(pane_->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // One step equals one row height, the same 75 that separates rows in placesAndTruncation.
    QCOMPARE(pane_->verticalScrollBar()->singleStep(), 75);
    // Line scroll: one click on the scroller's arrow moves one row.
    pane_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(pane_->verticalScrollBar()->value(), 75);
    // Redrawing keeps the scroll position.
    ui::DrawFromController(pane_.get(), controller_.get());
    QCOMPARE(pane_->verticalScrollBar()->value(), 75);
  }

  void placesAndTruncation() {
    Show(kFour);
    auto* box = Control<QCheckBox>(2);
    QVERIFY(box);
    // The `left(0)` part is empty, so the expected text is the first 21 characters, "Offset
    // Stacking for L", plus "...". The full name stays in the tooltip.
    QCOMPARE(box->text(), QString("Offset Stacking for Long ...").left(0) + "Offset Stacking for L...");
    QCOMPARE(box->font().pointSize(), 10);
    QCOMPARE(box->toolTip(), QString("Offset Stacking for Long Jobs"));
    // Two columns, a new row every second control.
    QVERIFY(Control<QComboBox>(0)->x() < Control<QComboBox>(1)->x());
    QCOMPARE(Control<QComboBox>(0)->y(), Control<QComboBox>(1)->y());
    // Tag 3 starts the second row, under tag 1, one row height of 75 lower.
    QCOMPARE(Control<QLineEdit>(3)->y() - Control<QComboBox>(1)->y(), 75);
    auto* label = pane_->findChild<QLabel*>("label0");
    QCOMPARE(label->text(), QString("Paper Type:"));
  }

  void constrainedItemGreyedSelectedNever() {
    Show(kFour);
    auto* media = Control<QComboBox>(0);
    auto* duplex = Control<QComboBox>(1);
    QVERIFY(ItemEnabled(duplex, 1));
    uitest::ChooseComboItem(media, 1);  // Transparency
    QCOMPARE(media->currentIndex(), 1);
    // The model's pop-up value is one above the list index here: index 1 is stored as 2.
    QCOMPARE(FindModelPopup(model_.get(), "*MediaType")->GetValue(), 2);
    // Long-edge binding is greyed now; the others and the selected one are not.
    QVERIFY(!ItemEnabled(duplex, 1));
    QVERIFY(ItemEnabled(duplex, 0));
    QVERIFY(ItemEnabled(duplex, 2));
    // A greyed item cannot be chosen.
    uitest::ChooseComboItem(duplex, 1);
    QCOMPARE(duplex->currentIndex(), 0);
    QCOMPARE(FindModelPopup(model_.get(), "*VXDuplex")->GetValue(), 1);
    // The check box whose "on" collides is disabled, its icon too.
    QVERIFY(!Control<QCheckBox>(2)->isEnabled());
    uitest::Screenshot(pane_.get(), "quick-access-pane-constrained");

    // Back to plain paper: choose long-edge; Transparency is greyed, and the
    // selected item of a conflicting pair is never.
    uitest::ChooseComboItem(media, 0);
    uitest::ChooseComboItem(duplex, 1);
    QCOMPARE(FindModelPopup(model_.get(), "*VXDuplex")->GetValue(), 2);
    QVERIFY(!ItemEnabled(media, 1));
    QVERIFY(ItemEnabled(duplex, 1));
  }

  void checkBoxClickSetsTheModel() {
    Show(kFour);
    auto* box = Control<QCheckBox>(2);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QVERIFY(box->isChecked());
    // The cast relies on the keyword being a Boolean control in the fixture PPD.
    auto* control = static_cast<PPDXBooleanControl*>(
        FindModelControl(model_.get(), "*VXOffsetStackingForLongJobs"));
    QVERIFY(control->IsTrue());
    // Offset stacking on forbids Transparency.
    QVERIFY(!ItemEnabled(Control<QComboBox>(0), 1));
  }

  // The account note takes digits only and at most eight characters. "12a3" keeps "123", and of
  // "456789" only "45678" fits, so the 9 is refused.
  void letterTypedIntoNumericNoteRemoved() {
    Show(kFour);
    auto* field = Control<QLineEdit>(3);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, "12a3");
    QCOMPARE(field->text(), QString("123"));
    QCOMPARE(FindModelJobNote(model_.get(), "*VXAcctID")->CopyNotes(), std::string("123"));
    // Past the note's eight characters the last accepted text stays.
    QTest::keyClicks(field, "456789");
    QCOMPARE(field->text(), QString("12345678"));
    QCOMPARE(FindModelJobNote(model_.get(), "*VXAcctID")->CopyNotes(), std::string("12345678"));
  }

  // Tab follows the tag order, and Space toggles the focused check box just as a click does.
  void keyboardNavigation() {
    Show(kFour);
    Control<QComboBox>(0)->setFocus();
    QTRY_VERIFY(Control<QComboBox>(0)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(Control<QComboBox>(1)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(Control<QCheckBox>(2)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(Control<QCheckBox>(2)->isChecked());
  }

  // The page-size shortcut is always off, even on an enabled pane. SetAllEnabled(false) then turns
  // off the remaining controls.
  void pageSizeAlwaysDisabled() {
    Show({E("Page Size", "*PageSize"), E("Paper Type", "*MediaType")});
    QVERIFY(!Control<QComboBox>(0)->isEnabled());
    QVERIFY(Control<QComboBox>(1)->isEnabled());
    pane_->SetAllEnabled(false);
    QVERIFY(!Control<QComboBox>(1)->isEnabled());
  }

  void iconsFromTheLookupFile() {
    Show(kFour);
    QLabel* icon = pane_->iconWithTag(1);
    QVERIFY(icon);
    QCOMPARE(icon->objectName(), QString("icon2001"));
    // On failure, shows the icon path the controller holds for tag 1.
    QVERIFY2(!icon->pixmap().isNull(), controller_->ControlWithTag(1)->iconPath.c_str());
    uitest::ChooseComboItem(Control<QComboBox>(1), 2);
    // The duplex icon follows the chosen item: choosing index 2 switches the controller's path.
    QCOMPARE(controller_->ControlWithTag(1)->iconPath, std::string("icons/duplex-short.png"));
  }
};

QTEST_MAIN(QuickAccessPaneTest)
#include "quick_access_pane_test.moc"
