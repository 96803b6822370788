// ScriptedPanelView: a PanelView without a screen. It keeps what the panel
// showed, answers alerts from a queue of answers and plays scripted user
// actions inside each modal run. Tests and the command-line tool use it.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "panel/panel_view.h"

namespace orlix {

class ScriptedPanelView : public PanelView {
 public:
  // One user action played inside a modal run.
  using Action = std::function<void(ScriptedPanelView& view, PanelEvents& events)>;

  void SetEvents(PanelEvents* events) override { events_ = events; }
  PanelEvents* events() const { return events_; }

  // Alerts are answered from the queue; an empty queue answers `default`.
  int RunAlert(const AlertRequest& request) override;
  void QueueAlertAnswer(int button) { alert_answers_.push_back(button); }
  void SetDefaultAlertAnswer(int button) { default_alert_answer_ = button; }
  const std::vector<AlertRequest>& alerts() const { return alerts_; }
  // The key of every alert title shown, in order.
  std::vector<std::string> AlertTitleKeys() const;
  void ClearAlerts() { alerts_.clear(); }

  // Modal runs play the actions queued for the window, in order, until the
  // panel ends the run. When the actions run out first, the window is
  // cancelled the way closing it would (the window's cancel action).
  void RunModal(PanelWindow window) override;
  void EndModal(PanelWindow window) override;
  bool IsWindowOpen(PanelWindow window) const override { return open_.count(window) > 0; }
  void Script(PanelWindow window, Action action) { scripts_[window].push_back(std::move(action)); }
  // How often each window was run modally.
  int ModalRuns(PanelWindow window) const;

  void SetButtonEnabled(PanelButton button, bool enabled) override { buttons_[button] = enabled; }
  // Buttons never touched count as enabled.
  bool ButtonEnabled(PanelButton button) const;
  void SetItemHidden(PanelItem item, bool hidden) override { hidden_[item] = hidden; }
  bool ItemHidden(PanelItem item) const;
  void MoveItemUp(PanelItem item, int points) override { moved_up_[item] += points; }
  int MovedUp(PanelItem item) const;
  void ChangePanelHeight(int points) override { height_change_ += points; }
  int PanelHeightChange() const { return height_change_; }
  void SetFieldText(PanelField field, const std::string& text) override { fields_[field] = text; }
  std::string FieldText(PanelField field) const override;
  void SetFieldGreyed(PanelField field, bool greyed) override { greyed_[field] = greyed; }
  bool FieldGreyed(PanelField field) const;

  void SetAddressBidiChecked(bool checked) override { bidi_checked_ = checked; }
  bool AddressBidiChecked() const override { return bidi_checked_; }
  void SetBrowseRows(const std::vector<BrowseRow>& rows) override { browse_rows_ = rows; }
  const std::vector<BrowseRow>& browse_rows() const { return browse_rows_; }
  void SetBrowseSortIndicator(bool shown, BrowseColumn column, bool ascending) override;
  struct SortIndicator {
    bool shown = false;
    BrowseColumn column = BrowseColumn::kName;
    bool ascending = true;
  };
  SortIndicator sort_indicator() const { return sort_indicator_; }

  void DrawQuickAccessPane(const QuickAccessPane& pane) override;
  void SetQuickAccessEnabled(bool enabled) override { quick_access_enabled_ = enabled; }
  const QuickAccessPane& pane() const { return pane_; }
  int pane_draws() const { return pane_draws_; }
  bool quick_access_enabled() const { return quick_access_enabled_; }

  void SetCustomizationData(const CustomizationDialogData& data) override { customization_ = data; }
  const CustomizationDialogData& customization_data() const { return customization_; }

  void SetPopupJobNotes(PanelWindow window, const PopupJobNotesLayout& layout) override;
  // The layout last given to a popup job-notes window, or nothing.
  std::optional<PopupJobNotesLayout> popup_layout(PanelWindow window) const;
  // Every popup job-notes window shown, oldest first.
  const std::vector<PopupJobNotesLayout>& popup_history() const { return popup_history_; }

  // Waits: the user cancels at the `n`-th question of each wait from now on
  // (1: at once; 0: never, the default).
  bool KeepWaiting(const LocalizedText& what) override;
  void EndWaiting() override;
  void CancelWaitsAtQuestion(int n) { cancel_at_question_ = n; }
  // The key of every wait's text, once per wait, in order; questions asked.
  const std::vector<std::string>& wait_keys() const { return wait_keys_; }
  int wait_questions() const { return wait_questions_; }

 private:
  PanelEvents* events_ = nullptr;
  std::deque<int> alert_answers_;
  int default_alert_answer_ = 0;
  std::vector<AlertRequest> alerts_;
  std::map<PanelWindow, std::deque<Action>> scripts_;
  std::set<PanelWindow> open_;
  std::map<PanelWindow, int> modal_runs_;
  std::map<PanelButton, bool> buttons_;
  std::map<PanelItem, bool> hidden_;
  std::map<PanelItem, int> moved_up_;
  int height_change_ = 0;
  std::map<PanelField, std::string> fields_;
  std::map<PanelField, bool> greyed_;
  bool bidi_checked_ = false;
  std::vector<BrowseRow> browse_rows_;
  SortIndicator sort_indicator_;
  QuickAccessPane pane_;
  int pane_draws_ = 0;
  bool quick_access_enabled_ = true;
  CustomizationDialogData customization_;
  std::map<PanelWindow, PopupJobNotesLayout> popup_layouts_;
  std::vector<PopupJobNotesLayout> popup_history_;
  int cancel_at_question_ = 0;
  int questions_this_wait_ = 0;
  int wait_questions_ = 0;
  std::vector<std::string> wait_keys_;
};

}  // namespace orlix
