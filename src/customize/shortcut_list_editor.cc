/*
 * Keeps the shortcut dialog's state as parallel name and keyword vectors, next to an available
 * list built from the tree less the controls the rules hide. Open must run first: it copies the
 * tree, fills the dictionary, the available list and the chosen list, and saves a copy for Cancel.
 * The outline and table selection calls set the selected keywords and rows and the Add and Remove
 * flags. Add, Remove, MoveUp, MoveDown and Defaults edit the chosen vectors, then recompute the
 * move buttons. OK and Cancel each raise the collapse count and close.
 */
#include "customize/shortcut_list_editor.h"

#include <algorithm>

namespace orlix {

namespace {
bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}
}  // namespace

ShortcutListEditor::ShortcutListEditor(PanelRules rules, DefaultsSource defaults, Store store)
    : rules_(std::move(rules)), defaults_(std::move(defaults)), store_(std::move(store)) {}

void ShortcutListEditor::Open(const QuickAccessList& tree) {
  tree_ = tree;
  dictionary_.clear();
  available_.clear();
  names_.clear();
  keys_.clear();
  for (const QuickAccessGroup& group : tree_.groups) {
    QuickAccessGroup shown{group.displayName, group.keyword, {}};
    for (const QuickAccessEntry& control : group.controls) {
      dictionary_.push_back(control);
      // The dictionary keeps hidden controls too, so NameOf can still name a chosen keyword the
      // administrator hides; only the available list leaves them out.
      if (!rules_.Hides(control.keyword.c_str())) shown.controls.push_back(control);
    }
    // A group whose controls are all hidden is dropped, so an OutlineRow's group indexes
    // available_, not tree_.groups.
    if (!shown.controls.empty()) available_.push_back(std::move(shown));
  }
  for (const QuickAccessEntry& shortcut : tree_.shortcuts) {
    names_.push_back(shortcut.displayName);
    keys_.push_back(shortcut.keyword);
  }
  Deselect();
  buttons_.add = false;
  resetButtonState();
  saved_names_ = names_;
  saved_keys_ = keys_;
  running_ = true;
}

std::string ShortcutListEditor::NameOf(const std::string& keyword) const {
  for (const QuickAccessEntry& e : dictionary_)
    if (e.keyword == keyword) return e.displayName;
  // An unknown keyword names itself.
  return keyword;
}

void ShortcutListEditor::OutlineSelectionChanged(const std::vector<OutlineRow>& rows) {
  selected_keywords_.clear();
  auto select = [this](const std::string& keyword) {
    if (!Contains(selected_keywords_, keyword)) selected_keywords_.push_back(keyword);
  };
  for (const OutlineRow& row : rows) {
    // Rows outside the available list are ignored, yet any non-empty row set still enables Add
    // below.
    if (row.group < 0 || row.group >= static_cast<int>(available_.size())) continue;
    const QuickAccessGroup& group = available_[row.group];
    // A group row selects every shown control of that group; the select lambda keeps one copy when
    // a control is also picked on its own row.
    if (row.control < 0) {
      for (const QuickAccessEntry& c : group.controls) select(c.keyword);
    } else if (row.control < static_cast<int>(group.controls.size())) {
      select(group.controls[row.control].keyword);
    }
  }
  buttons_.add = !rows.empty();
}

void ShortcutListEditor::TableSelectionChanged(const std::set<int>& rows) {
  selected_rows_.clear();
  for (int r : rows)
    if (r >= 0 && r < static_cast<int>(keys_.size())) selected_rows_.insert(r);
  buttons_.remove = !selected_rows_.empty();
  resetButtonState();
}

void ShortcutListEditor::resetButtonState() {
  if (selected_rows_.size() == 1) {
    int row = *selected_rows_.begin();
    buttons_.moveUp = row > 0;
    // With three keys, row 2 enables Move Up but not Move Down, and row 0 enables only Move Down.
    buttons_.moveDown = row < static_cast<int>(keys_.size()) - 1;
  } else {
    buttons_.moveUp = buttons_.moveDown = false;
  }
}

void ShortcutListEditor::Deselect() {
  selected_rows_.clear();
  selected_keywords_.clear();
  buttons_.remove = false;
}

void ShortcutListEditor::Add() {
  for (const std::string& keyword : selected_keywords_) {
    std::string name = NameOf(keyword);
    // An entry is skipped when its name or its keyword is already chosen, so two controls sharing
    // a display name cannot both be added.
    if (Contains(names_, name) || Contains(keys_, keyword)) continue;
    names_.push_back(name);
    keys_.push_back(keyword);
  }
  Deselect();
  resetButtonState();
  buttons_.add = false;
}

void ShortcutListEditor::Remove() {
  // Erasing from the highest row down keeps the lower indices valid: for rows {1, 3}, row 3 goes
  // first, then row 1.
  for (auto it = selected_rows_.rbegin(); it != selected_rows_.rend(); ++it) {
    names_.erase(names_.begin() + *it);
    keys_.erase(keys_.begin() + *it);
  }
  Deselect();
  resetButtonState();
}

void ShortcutListEditor::MoveUp() {
  if (selected_rows_.size() != 1) return;
  int row = *selected_rows_.begin();
  if (row <= 0) return;
  std::swap(names_[row], names_[row - 1]);
  std::swap(keys_[row], keys_[row - 1]);
  // The selection follows the moved row, so repeated clicks keep moving the same entry.
  selected_rows_ = {row - 1};
  resetButtonState();
}

void ShortcutListEditor::MoveDown() {
  if (selected_rows_.size() != 1) return;
  int row = *selected_rows_.begin();
  if (row + 1 >= static_cast<int>(keys_.size())) return;
  std::swap(names_[row], names_[row + 1]);
  std::swap(keys_[row], keys_[row + 1]);
  selected_rows_ = {row + 1};
  resetButtonState();
}

void ShortcutListEditor::Defaults() {
  names_.clear();
  keys_.clear();
  // Without a defaults source, Defaults leaves the chosen list empty.
  if (defaults_) {
    for (const QuickAccessEntry& e : defaults_()) {
      names_.push_back(e.displayName);
      keys_.push_back(e.keyword);
    }
  }
  Deselect();
  resetButtonState();
}

std::vector<QuickAccessEntry> ShortcutListEditor::OK() {
  std::vector<QuickAccessEntry> list;
  for (const std::string& keyword : keys_) {
    // Keywords that no tree control has are dropped, and each kept entry takes its name from the
    // tree.
    if (const QuickAccessEntry* control = tree_.FindControl(keyword)) list.push_back(*control);
  }
  // An empty result is replaced by the defaults, so OK never stores an empty list while a defaults
  // source exists.
  if (list.empty() && defaults_) list = defaults_();
  if (store_) store_(list);
  tree_.shortcuts = list;
  ++collapse_count_;
  Close();
  return list;
}

void ShortcutListEditor::Cancel() {
  // Cancel never calls the store; it only returns the vectors to their state when Open ran.
  names_ = saved_names_;
  keys_ = saved_keys_;
  Deselect();
  resetButtonState();
  ++collapse_count_;
  Close();
}

void ShortcutListEditor::Close() { running_ = false; }

}  // namespace orlix
