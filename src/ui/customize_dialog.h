// CustomizeDialog: the modal window in which the user chooses which controls
// the quick-access pane shows and in which order. Left an outline of the
// available controls by group, right the table of chosen shortcuts; the
// list logic lives in ShortcutListEditor.
#pragma once

#include <QDialog>

#include "customize/shortcut_list_editor.h"

class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace orlix::ui {

class CustomizeDialog : public QDialog {
  Q_OBJECT
 public:
  // `editor` is not owned and must outlive the dialog.
  explicit CustomizeDialog(ShortcutListEditor* editor, QWidget* parent = nullptr);

  // Opens the editor on `tree` and fills both views (onCustomizeButtonClick:
  // without the modal run; exec() or open() runs it).
  void Load(const QuickAccessList& tree);

  QTreeWidget* outline() const { return outline_; }
  QTableWidget* table() const { return table_; }
  QPushButton* addButton() const { return add_; }
  QPushButton* removeButton() const { return remove_; }
  QPushButton* moveUpButton() const { return up_; }
  QPushButton* moveDownButton() const { return down_; }
  QPushButton* defaultsButton() const { return defaults_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

 public slots:
  // Cancel restores the list; also called when the panel hides or goes away.
  void reject() override;
  void accept() override;

 private:
  void ReloadOutline();
  void ReloadTable();
  void SyncButtons();
  void OutlineSelectionChanged();
  void TableSelectionChanged();

  ShortcutListEditor* editor_;
  QTreeWidget* outline_;
  QTableWidget* table_;
  QPushButton *add_, *remove_, *up_, *down_, *defaults_, *ok_, *cancel_;
  bool reloading_ = false;
};

}  // namespace orlix::ui
