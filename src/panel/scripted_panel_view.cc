/*
 * Implements the screenless PanelView. Setters store what the panel shows in maps keyed by window,
 * button, item or field, and getters report a default for any key never set. Alerts are answered
 * from a queue, modal runs play the actions scripted for their window, and waits count questions
 * to decide when the user cancels.
 */
#include "panel/scripted_panel_view.h"

namespace orlix {

int ScriptedPanelView::RunAlert(const AlertRequest& request) {
  alerts_.push_back(request);
  int answer = default_alert_answer_;
  if (!alert_answers_.empty()) {
    answer = alert_answers_.front();
    alert_answers_.pop_front();
  }
  // An alert without buttons answers 0 but still uses up a queued answer. An answer outside the
  // buttons also becomes 0, e.g. 5 or -1 when there are three buttons.
  if (request.buttons.empty()) return 0;
  if (answer < 0 || static_cast<std::size_t>(answer) >= request.buttons.size()) answer = 0;
  return answer;
}

std::vector<std::string> ScriptedPanelView::AlertTitleKeys() const {
  std::vector<std::string> keys;
  for (const AlertRequest& alert : alerts_) keys.push_back(alert.title.key);
  return keys;
}

void ScriptedPanelView::RunModal(PanelWindow window) {
  open_.insert(window);
  ++modal_runs_[window];
  std::deque<Action>& script = scripts_[window];
  // An action that calls EndModal for this window ends the run. Without an events sink, actions
  // are taken off the script but not played.
  while (open_.count(window) && !script.empty()) {
    Action action = std::move(script.front());
    script.pop_front();
    if (events_) action(*this, *events_);
  }
  if (!open_.count(window)) return;
  // Out of actions: the user closes the window.
  if (events_) {
    switch (window) {
      case PanelWindow::kAddressDialog: events_->OnAddressCancelClicked(); break;
      case PanelWindow::kCustomizationDialog: events_->OnCustomizationCancel(); break;
      // The panel itself has no cancel action. Every window not listed is cancelled as a popup
      // job-notes window.
      case PanelWindow::kPanel: break;
      default: events_->OnPopupJobNotesCancel(); break;
    }
  }
  open_.erase(window);
}

void ScriptedPanelView::EndModal(PanelWindow window) { open_.erase(window); }

int ScriptedPanelView::ModalRuns(PanelWindow window) const {
  auto it = modal_runs_.find(window);
  return it == modal_runs_.end() ? 0 : it->second;
}

bool ScriptedPanelView::ButtonEnabled(PanelButton button) const {
  auto it = buttons_.find(button);
  return it == buttons_.end() ? true : it->second;
}

// Items never set read as not hidden, just as fields never set read as not greyed and moves never
// made read as 0.
bool ScriptedPanelView::ItemHidden(PanelItem item) const {
  auto it = hidden_.find(item);
  return it != hidden_.end() && it->second;
}

int ScriptedPanelView::MovedUp(PanelItem item) const {
  auto it = moved_up_.find(item);
  return it == moved_up_.end() ? 0 : it->second;
}

std::string ScriptedPanelView::FieldText(PanelField field) const {
  auto it = fields_.find(field);
  return it == fields_.end() ? std::string() : it->second;
}

bool ScriptedPanelView::FieldGreyed(PanelField field) const {
  auto it = greyed_.find(field);
  return it != greyed_.end() && it->second;
}

void ScriptedPanelView::SetBrowseSortIndicator(bool shown, BrowseColumn column, bool ascending) {
  sort_indicator_ = SortIndicator{shown, column, ascending};
}

void ScriptedPanelView::DrawQuickAccessPane(const QuickAccessPane& pane) {
  pane_ = pane;
  ++pane_draws_;
}

void ScriptedPanelView::SetPopupJobNotes(PanelWindow window, const PopupJobNotesLayout& layout) {
  popup_layouts_[window] = layout;
  popup_history_.push_back(layout);
}

std::optional<PopupJobNotesLayout> ScriptedPanelView::popup_layout(PanelWindow window) const {
  auto it = popup_layouts_.find(window);
  if (it == popup_layouts_.end()) return std::nullopt;
  return it->second;
}

bool ScriptedPanelView::KeepWaiting(const LocalizedText& what) {
  // The post-increment compares the old count, so only the first question of a wait records its
  // key.
  if (questions_this_wait_++ == 0) wait_keys_.push_back(what.key);
  ++wait_questions_;
  // The count has already grown here. With n = 2, the first question gives 1 < 2 and keeps
  // waiting, and the second gives 2 < 2 and cancels.
  return cancel_at_question_ <= 0 || questions_this_wait_ < cancel_at_question_;
}

// Resetting the count makes the next wait record its key again.
void ScriptedPanelView::EndWaiting() { questions_this_wait_ = 0; }

}  // namespace orlix
