/*
 * A thin view over ShortcutListEditor. Each button calls the editor, then rebuilds the views from
 * the editor's state, and each selection change in the tree or table goes to the editor as row
 * indices. The editor decides which buttons are enabled, and SyncButtons copies that after every
 * reload or selection change. While the views are refilled, reloading_ is set so the selection
 * signals raised by clearing and reselecting are not sent back to the editor as user selections.
 * Load opens the editor on a list and fills both views before the dialog is run.
 */
#include "ui/customize_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/ui_text.h"

namespace orlix::ui {

CustomizeDialog::CustomizeDialog(ShortcutListEditor* editor, QWidget* parent)
    : QDialog(parent), editor_(editor) {
  setObjectName("customizeQuickAccessDialog");
  setWindowTitle(Text("CUSTOMIZE_TITLE", "Customize Quick Access"));
  setModal(true);

  outline_ = new QTreeWidget(this);
  outline_->setObjectName("availableShortcuts");
  outline_->setHeaderHidden(true);
  outline_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  outline_->setMinimumWidth(240);

  table_ = new QTableWidget(0, 1, this);
  table_->setObjectName("selectedShortcuts");
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->hide();
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(22);
  table_->setShowGrid(false);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setMinimumWidth(220);

  // With auto-default off, a focused button does not become the Enter target, so only OK, made the
  // default below, answers Enter.
  auto button = [this](const char* name, const char* key, const char* text) {
    auto* b = new QPushButton(Text(key, text), this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  add_ = button("addButton", "ADD", "&Add >>");
  remove_ = button("removeButton", "REMOVE", "<< &Remove");
  up_ = button("moveUpButton", "MOVE_UP", "Move &Up");
  down_ = button("moveDownButton", "MOVE_DOWN", "Move Do&wn");
  defaults_ = button("defaultsButton", "DEFAULTS", "&Defaults");
  ok_ = button("okButton", "OK", "&OK");
  cancel_ = button("cancelButton", "CANCEL", "&Cancel");
  // The lists' titles stand above them and take the keyboard to them.
  auto* available = new QLabel(Text("AVAILABLE_SHORTCUTS", "Available &Shortcuts"), this);
  available->setObjectName("availableShortcutsLabel");
  available->setBuddy(outline_);
  auto* current = new QLabel(Text("CURRENT_SHORTCUTS", "Current Shortcu&ts"), this);
  current->setObjectName("selectedShortcutsLabel");
  current->setBuddy(table_);
  ok_->setDefault(true);

  auto* middle = new QVBoxLayout;
  // The spacer is as tall as the list titles, so the Add/Remove column centres against the lists
  // rather than against lists plus titles.
  middle->addSpacing(available->sizeHint().height());
  middle->addStretch();
  middle->addWidget(add_);
  middle->addWidget(remove_);
  middle->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(current);
  right->addWidget(table_);
  auto* moves = new QHBoxLayout;
  moves->addWidget(up_);
  moves->addWidget(down_);
  right->addLayout(moves);
  auto* left = new QVBoxLayout;
  left->addWidget(available);
  left->addWidget(outline_);
  auto* lists = new QHBoxLayout;
  // Both lists get stretch factor 1 and share extra width equally, while the button column keeps
  // its natural width.
  lists->addLayout(left, 1);
  lists->addLayout(middle);
  lists->addLayout(right, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(defaults_);
  bottom->addStretch();
  bottom->addWidget(cancel_);
  bottom->addWidget(ok_);
  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel(
      Text("CUSTOMIZE_HINT", "Choose the settings the Quick Access area shows, in their order."),
      this);
  layout->addWidget(hint);
  layout->addLayout(lists);
  layout->addLayout(bottom);

  connect(outline_, &QTreeWidget::itemSelectionChanged, this, &CustomizeDialog::OutlineSelectionChanged);
  connect(table_, &QTableWidget::itemSelectionChanged, this, &CustomizeDialog::TableSelectionChanged);
  // Add reloads both views because the outline is rebuilt from the editor's Available(); the other
  // buttons reload only the table.
  connect(add_, &QPushButton::clicked, this, [this] {
    editor_->Add();
    ReloadOutline();
    ReloadTable();
  });
  connect(remove_, &QPushButton::clicked, this, [this] {
    editor_->Remove();
    ReloadTable();
  });
  connect(up_, &QPushButton::clicked, this, [this] {
    editor_->MoveUp();
    ReloadTable();
  });
  connect(down_, &QPushButton::clicked, this, [this] {
    editor_->MoveDown();
    ReloadTable();
  });
  connect(defaults_, &QPushButton::clicked, this, [this] {
    editor_->Defaults();
    ReloadTable();
  });
  connect(ok_, &QPushButton::clicked, this, &CustomizeDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &CustomizeDialog::reject);

  // Tab follows the layout left to right, then the bottom row with Cancel before OK.
  setTabOrder(outline_, add_);
  setTabOrder(add_, remove_);
  setTabOrder(remove_, table_);
  setTabOrder(table_, up_);
  setTabOrder(up_, down_);
  setTabOrder(down_, defaults_);
  setTabOrder(defaults_, cancel_);
  setTabOrder(cancel_, ok_);
  resize(620, 380);
}

void CustomizeDialog::Load(const QuickAccessList& tree) {
  editor_->Open(tree);
  ReloadOutline();
  ReloadTable();
}

// The tree is rebuilt from scratch: one top-level item per group and one child per control. The
// selection is cleared while reloading_ is still set, so the editor is not told of it.
void CustomizeDialog::ReloadOutline() {
  reloading_ = true;
  outline_->clear();
  for (const QuickAccessGroup& group : editor_->Available()) {
    auto* top = new QTreeWidgetItem(outline_, {Q(group.displayName)});
    for (const QuickAccessEntry& control : group.controls)
      new QTreeWidgetItem(top, {Q(control.displayName)});
  }
  outline_->clearSelection();
  reloading_ = false;
  SyncButtons();
}

void CustomizeDialog::ReloadTable() {
  reloading_ = true;
  const auto& names = editor_->ChosenNames();
  // The selection is cleared before resizing, so only the rows the editor reports end up selected.
  // For example, if SelectedRows() gives {2} after a move, exactly row 2 is highlighted.
  table_->clearSelection();
  table_->setRowCount(static_cast<int>(names.size()));
  for (int row = 0; row < static_cast<int>(names.size()); ++row)
    table_->setItem(row, 0, new QTableWidgetItem(Q(names[row])));
  // A moved row stays selected.
  for (int row : editor_->SelectedRows()) table_->selectRow(row);
  reloading_ = false;
  SyncButtons();
}

void CustomizeDialog::SyncButtons() {
  const ShortcutButtons& b = editor_->Buttons();
  add_->setEnabled(b.add);
  remove_->setEnabled(b.remove);
  up_->setEnabled(b.moveUp);
  down_->setEnabled(b.moveDown);
}

// Each selected item becomes (group index, control index), with -1 for a group header. The second
// control of the first group gives {0, 1}, and the first group itself gives {0, -1}.
void CustomizeDialog::OutlineSelectionChanged() {
  if (reloading_) return;
  std::vector<OutlineRow> rows;
  for (QTreeWidgetItem* item : outline_->selectedItems()) {
    if (QTreeWidgetItem* parent = item->parent())
      rows.push_back({outline_->indexOfTopLevelItem(parent), parent->indexOfChild(item)});
    else
      rows.push_back({outline_->indexOfTopLevelItem(item), -1});
  }
  editor_->OutlineSelectionChanged(rows);
  SyncButtons();
}

void CustomizeDialog::TableSelectionChanged() {
  if (reloading_) return;
  std::set<int> rows;
  // The set holds each selected row once, in ascending order, whatever order the selection model
  // lists them in.
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) rows.insert(index.row());
  editor_->TableSelectionChanged(rows);
  SyncButtons();
}

void CustomizeDialog::accept() {
  editor_->OK();
  // Collapsing on close makes the outline start folded the next time the dialog is shown.
  outline_->collapseAll();
  QDialog::accept();
}

void CustomizeDialog::reject() {
  if (editor_->validWindowSessionRunning()) editor_->Cancel();
  // The table is refilled from the editor even when Cancel was not called, so a reopened dialog
  // shows the editor's list and not stale rows.
  ReloadTable();
  outline_->collapseAll();
  QDialog::reject();
}

}  // namespace orlix::ui
