// The shortcut customization dialog driven through its widgets.
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "customize/customize_support.h"
#include "ui/customize_dialog.h"
#include "ui_test_support.h"

using namespace orlix;
using orlix::ui::CustomizeDialog;

namespace {

// Reads column 0 of every row, top to bottom; a row without an item in column 0 would dereference
// null.
QStringList Rows(QTableWidget* table) {
  QStringList rows;
  for (int r = 0; r < table->rowCount(); ++r) rows << table->item(r, 0)->text();
  return rows;
}

// Clicks the centre of the row's first cell on the viewport; the modifiers let tests add a row to
// the selection with Ctrl or extend it with Shift.
void ClickRow(QTableWidget* table, int row, Qt::KeyboardModifiers mods = {}) {
  QRect rect = table->visualItemRect(table->item(row, 0));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, mods, rect.center());
}

// Scrolls first so the item's visual rect lies inside the viewport; otherwise the click would land
// outside the item.
void ClickOutline(QTreeWidget* tree, QTreeWidgetItem* item, Qt::KeyboardModifiers mods = {}) {
  tree->scrollToItem(item);
  QRect rect = tree->visualItemRect(item);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, mods, rect.center());
}

}  // namespace

// Each test builds a fresh editor and dialog through Open, and cleanup tears them down again.
class CustomizeDialogTest : public QObject {
  Q_OBJECT
 private:
  // The last list the editor's store callback received; stores_ counts those calls so tests can
  // prove that cancel, Escape or a mnemonic check stored nothing.
  std::vector<QuickAccessEntry> stored_;
  int stores_ = 0;
  std::unique_ptr<ShortcutListEditor> editor_;
  std::unique_ptr<CustomizeDialog> dialog_;

  // The defaults callback yields two entries, Paper Type and Print on Both Sides, which the
  // defaults and empty-list tests expect back.
  void Open(PanelRules rules = {}) {
    stores_ = 0;
    editor_ = std::make_unique<ShortcutListEditor>(
        rules,
        [] {
          return std::vector<QuickAccessEntry>{{"Paper Type", "*MediaType"},
                                               {"Print on Both Sides", "*VXDuplex"}};
        },
        [this](const std::vector<QuickAccessEntry>& list) {
          stored_ = list;
          ++stores_;
        });
    // The dialog gets a raw pointer to editor_, so the editor must outlive the dialog.
    dialog_ = std::make_unique<CustomizeDialog>(editor_.get());
    dialog_->Load(orlix::testing::QuickAccessTree());
    dialog_->open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
  }

 private slots:
  void cleanup() {
    // Resetting the dialog before the editor keeps its editor pointer valid while the dialog is
    // destroyed.
    dialog_.reset();
    editor_.reset();
  }

  void moveUpDisabledOnTheFirstRow() {
    Open();
    QTableWidget* table = dialog_->table();
    QVERIFY(!dialog_->moveUpButton()->isEnabled());
    QVERIFY(!dialog_->removeButton()->isEnabled());
    ClickRow(table, 0);
    QVERIFY(!dialog_->moveUpButton()->isEnabled());
    QVERIFY(dialog_->moveDownButton()->isEnabled());
    QVERIFY(dialog_->removeButton()->isEnabled());
    // Row 3 is the last of the four loaded rows, so only moving up is allowed.
    ClickRow(table, 3);
    QVERIFY(dialog_->moveUpButton()->isEnabled());
    QVERIFY(!dialog_->moveDownButton()->isEnabled());
    // Move the last row up twice; it stays selected while it moves.
    QTest::mouseClick(dialog_->moveUpButton(), Qt::LeftButton);
    QTest::mouseClick(dialog_->moveUpButton(), Qt::LeftButton);
    // Account Number started at row 3; two moves take it through row 2 to row 1, shifting the rows
    // it passes down by one.
    QCOMPARE(Rows(table), QStringList({"Paper Type", "Account Number", "Print on Both Sides",
                                       "Offset Stacking for Long Jobs"}));
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(table->selectionModel()->selectedRows().front().row(), 1);
    // A third move puts the row at index 0, where moving up is no longer offered.
    QTest::mouseClick(dialog_->moveUpButton(), Qt::LeftButton);
    QVERIFY(!dialog_->moveUpButton()->isEnabled());
    // Two rows selected: no moving.
    ClickRow(table, 2, Qt::ControlModifier);
    // The Ctrl-click adds row 2, so two rows are now selected.
    QVERIFY(!dialog_->moveUpButton()->isEnabled());
    QVERIFY(!dialog_->moveDownButton()->isEnabled());
  }

  void addFromTheOutline() {
    Open();
    QTreeWidget* outline = dialog_->outline();
    QCOMPARE(outline->topLevelItemCount(), 2);
    QVERIFY(!dialog_->addButton()->isEnabled());
    outline->expandAll();
    // Group 1, child 3 is a single shortcut not yet in the list, so adding becomes possible.
    ClickOutline(outline, outline->topLevelItem(1)->child(3));  // Notes 1
    QVERIFY(dialog_->addButton()->isEnabled());
    uitest::Screenshot(dialog_.get(), "customize-dialog");
    QTest::mouseClick(dialog_->addButton(), Qt::LeftButton);
    QCOMPARE(Rows(dialog_->table()).last(), QString("Notes 1"));
    QVERIFY(!dialog_->addButton()->isEnabled());
    // Adding what is already chosen changes nothing.
    ClickOutline(outline, outline->topLevelItem(0)->child(1));  // Paper Type
    QTest::mouseClick(dialog_->addButton(), Qt::LeftButton);
    // Four loaded rows plus Notes 1 make five; Paper Type is already listed, so adding it again
    // leaves the count unchanged.
    QCOMPARE(dialog_->table()->rowCount(), 5);
    QTest::mouseClick(dialog_->okButton(), Qt::LeftButton);
    // One OK means exactly one store, with the added Notes 1 last.
    QCOMPARE(stores_, 1);
    QCOMPARE(stored_.back().keyword, std::string("*Notes1"));
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
  }

  void cancelRestoresTheList() {
    Open();
    QStringList before = Rows(dialog_->table());
    dialog_->outline()->expandAll();
    // Selecting a group row adds all of its shortcuts at once.
    ClickOutline(dialog_->outline(), dialog_->outline()->topLevelItem(1));  // a whole group
    QTest::mouseClick(dialog_->addButton(), Qt::LeftButton);
    ClickRow(dialog_->table(), 0);
    QTest::mouseClick(dialog_->removeButton(), Qt::LeftButton);
    ClickRow(dialog_->table(), 2);
    QTest::mouseClick(dialog_->moveUpButton(), Qt::LeftButton);
    QVERIFY(Rows(dialog_->table()) != before);
    QTest::mouseClick(dialog_->cancelButton(), Qt::LeftButton);
    QCOMPARE(Rows(dialog_->table()), before);
    // After cancel the editor still holds the four original choices, not the edited table.
    QCOMPARE(editor_->ChosenNames().size(), size_t(4));
    QCOMPARE(stores_, 0);
    QVERIFY(!dialog_->isVisible());
    QVERIFY(!editor_->validWindowSessionRunning());
  }

  void escapeCancelsToo() {
    Open();
    ClickRow(dialog_->table(), 1);
    QTest::mouseClick(dialog_->removeButton(), Qt::LeftButton);
    QCOMPARE(dialog_->table()->rowCount(), 3);
    QTest::keyClick(dialog_.get(), Qt::Key_Escape);
    // Escape acts like cancel: the table dropped to three rows, but the editor keeps four.
    QCOMPARE(editor_->ChosenKeys().size(), size_t(4));
  }

  void okWithAnEmptyListStoresTheDefaults() {
    Open();
    QTableWidget* table = dialog_->table();
    table->setFocus();
    ClickRow(table, 0);
    // Shift-click from row 0 to row 3 selects all four rows, so Remove empties the table.
    ClickRow(table, 3, Qt::ShiftModifier);
    QTest::mouseClick(dialog_->removeButton(), Qt::LeftButton);
    QCOMPARE(table->rowCount(), 0);
    QTest::mouseClick(dialog_->okButton(), Qt::LeftButton);
    // With an empty list, OK stores the two entries from the defaults callback.
    QCOMPARE(stored_.size(), size_t(2));
    QCOMPARE(stored_[0].keyword, std::string("*MediaType"));
  }

  void defaultsButton() {
    Open();
    QTest::mouseClick(dialog_->defaultsButton(), Qt::LeftButton);
    QCOMPARE(Rows(dialog_->table()), QStringList({"Paper Type", "Print on Both Sides"}));
  }

  void keyboardMnemonics() {
    Open();
    QStringList problems = uitest::CheckMnemonics(dialog_.get());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    // Triggering mnemonics must not press OK or Cancel, so nothing is stored and the dialog stays
    // open.
    QCOMPARE(stores_, 0);  // no button acted
    QVERIFY(dialog_->isVisible());
  }

  void hiddenControlsNotOffered() {
    PanelRules rules;
    // Hiding *VXStaple leaves the finishing group with four children, none of them Staple.
    rules.hides = [](const char* k) { return std::string(k) == "*VXStaple"; };
    Open(rules);
    QTreeWidgetItem* finishing = dialog_->outline()->topLevelItem(1);
    QCOMPARE(finishing->childCount(), 4);
    for (int i = 0; i < finishing->childCount(); ++i)
      QVERIFY(finishing->child(i)->text(0) != QString("Staple"));
  }
};

QTEST_MAIN(CustomizeDialogTest)
#include "customize_dialog_test.moc"
