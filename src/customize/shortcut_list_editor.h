// ShortcutListEditor: the shortcut customization dialog without its toolkit.
// Left, the available controls by group (less those the administrator
// hides); right, the chosen shortcuts in order; the buttons Add, Remove,
// Move Up, Move Down, Defaults, OK and Cancel with their enabling rules.
// The widget layer shows Available() and Chosen(), reports selections and
// clicks, and reads the button states back.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "customize/quick_access_list.h"

namespace orlix {

// A row of the outline: a group (control == -1) or one of its controls.
struct OutlineRow {
  int group = -1;
  int control = -1;
};

struct ShortcutButtons {
  bool add = false;
  bool remove = false;
  bool moveUp = false;
  bool moveDown = false;
};

class ShortcutListEditor {
 public:
  // The PPD's own shortcuts that may appear on the pane, in PPD order.
  using DefaultsSource = std::function<std::vector<QuickAccessEntry>()>;
  // Stores the new list for the queue and redraws the pane.
  using Store = std::function<void(const std::vector<QuickAccessEntry>&)>;

  ShortcutListEditor(PanelRules rules, DefaultsSource defaults, Store store);

  // Opens the dialog on `tree` (onCustomizeButtonClick:): builds the keyword
  // dictionary, the chosen list and the available list, resets the buttons
  // and keeps a copy of the chosen list for Cancel.
  void Open(const QuickAccessList& tree);
  bool validWindowSessionRunning() const { return running_; }

  // The available list: groups in tree order with their shown controls.
  const std::vector<QuickAccessGroup>& Available() const { return available_; }
  // The chosen shortcuts, in order.
  const std::vector<std::string>& ChosenNames() const { return names_; }
  const std::vector<std::string>& ChosenKeys() const { return keys_; }

  // The outline's selection changed (OutlineViewSelectionChanged:).
  void OutlineSelectionChanged(const std::vector<OutlineRow>& rows);
  const std::vector<std::string>& SelectedKeywords() const { return selected_keywords_; }
  // The table's selection changed (tableViewSelectionChanged:).
  void TableSelectionChanged(const std::set<int>& rows);
  const std::set<int>& SelectedRows() const { return selected_rows_; }

  void Add();
  void Remove();
  void MoveUp();
  void MoveDown();
  void Defaults();
  // Stores the chosen list (the PPD's own shortcuts when it is empty) and
  // closes; the stored list is answered.
  std::vector<QuickAccessEntry> OK();
  // Restores the list as it was at opening and closes.
  void Cancel();

  const ShortcutButtons& Buttons() const { return buttons_; }
  // Outline rows to collapse; the widget layer collapses when this rises.
  int CollapseCount() const { return collapse_count_; }

 private:
  void resetButtonState();
  void Deselect();
  void Close();
  std::string NameOf(const std::string& keyword) const;

  PanelRules rules_;
  DefaultsSource defaults_;
  Store store_;
  QuickAccessList tree_;
  std::vector<QuickAccessEntry> dictionary_;  // KAVKeywordsinPPD, in tree order
  std::vector<QuickAccessGroup> available_;
  std::vector<std::string> names_, keys_;
  std::vector<std::string> saved_names_, saved_keys_;
  std::vector<std::string> selected_keywords_;
  std::set<int> selected_rows_;
  ShortcutButtons buttons_;
  bool running_ = false;
  int collapse_count_ = 0;
};

}  // namespace orlix
