/*
 * Tests ScriptedPanelView, a PanelView that plays queued actions for each window during RunModal
 * and answers alerts from a queue. RecordingEvents logs each handler it runs by name. Its OK and
 * Cancel handlers end the address dialog's modal run, so a test can see which queued actions ran
 * before the run stopped. The tests also check alert answers, the recorded alert title keys, and
 * how a job-notes count maps to its popup window.
 */
#include "panel/scripted_panel_view.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

// Records which handlers ran and ends the address dialog on OK.
class RecordingEvents : public PanelEvents {
 public:
  // The view is held by reference and must outlive this object; each test declares the view first.
  explicit RecordingEvents(PanelView& view) : view_(view) {}
  void OnFullPropertiesClicked() override { calls.push_back("full"); }
  void OnDefaultsClicked() override { calls.push_back("defaults"); }
  void OnCustomizeQuickAccessClicked() override { calls.push_back("customize"); }
  void OnConfigureAddressClicked() override { calls.push_back("configure"); }
  void OnShortcutPopupChosen(int, int) override { calls.push_back("popup"); }
  void OnShortcutCheckBoxClicked(int, bool) override { calls.push_back("check"); }
  // Returns the text unchanged, so every edit is accepted as typed.
  std::string OnShortcutTextChanged(int, const std::string& text) override { return text; }
  void OnAddressOKClicked() override {
    calls.push_back("ok");
    // Ending the modal run here stops RunModal, so queued actions after this one wait for the next
    // run.
    view_.EndModal(PanelWindow::kAddressDialog);
  }
  void OnAddressCancelClicked() override {
    calls.push_back("cancel");
    view_.EndModal(PanelWindow::kAddressDialog);
  }
  void OnAddressBidiClicked(bool) override { calls.push_back("bidi"); }
  void OnBrowseColumnClicked(BrowseColumn) override {}
  void OnCustomizationOK(const std::vector<std::string>&) override {}
  void OnCustomizationCancel() override {}
  void OnPopupJobNotesOK(const std::vector<std::string>&) override {}
  void OnPopupJobNotesAlwaysClicked() override {}
  void OnPopupJobNotesCancel() override { calls.push_back("notes-cancel"); }
  std::string OnPopupJobNoteTextChanged(int, const std::string& text) override { return text; }

  // Public so the tests can compare the log and clear it between runs.
  std::vector<std::string> calls;

 private:
  PanelView& view_;
};

TEST(ScriptedPanelView, PlaysActionsUntilThePanelEndsTheRun) {
  ScriptedPanelView view;
  RecordingEvents events(view);
  view.SetEvents(&events);
  // Each Script call queues one action for the window; a single action may set fields and fire
  // several handlers.
  view.Script(PanelWindow::kAddressDialog, [](ScriptedPanelView& v, PanelEvents& e) {
    v.SetFieldText(PanelField::kAddressDialogAddress, "10.0.0.5");
    e.OnAddressBidiClicked(true);
  });
  view.Script(PanelWindow::kAddressDialog, [](ScriptedPanelView&, PanelEvents& e) { e.OnAddressOKClicked(); });
  view.Script(PanelWindow::kAddressDialog, [](ScriptedPanelView&, PanelEvents& e) { e.OnDefaultsClicked(); });
  // The first run plays the first two actions; OK ends the run, so the third action never plays
  // and stays queued.
  view.RunModal(PanelWindow::kAddressDialog);
  EXPECT_EQ(events.calls, (std::vector<std::string>{"bidi", "ok"}));
  EXPECT_FALSE(view.IsWindowOpen(PanelWindow::kAddressDialog));

  // The left-over action plays in the next run; then the window is cancelled.
  events.calls.clear();
  // This run plays the left-over "defaults" action; with the queue empty, the run ends through the
  // Cancel handler, which logs "cancel".
  view.RunModal(PanelWindow::kAddressDialog);
  EXPECT_EQ(events.calls, (std::vector<std::string>{"defaults", "cancel"}));
  EXPECT_EQ(view.ModalRuns(PanelWindow::kAddressDialog), 2);
}

TEST(ScriptedPanelView, AnswersAlertsFromTheQueueThenTheDefault) {
  ScriptedPanelView view;
  AlertRequest alert;
  alert.title = {"BidiStrings", "BIDI_SPOOLER_DELAY_S", "Two-Way"};
  alert.buttons = {{"BidiStrings", "CONTINUE", "Continue"}, {"BidiStrings", "CANCEL", "Cancel"}};
  // Answers are used in queue order, one per RunAlert.
  view.QueueAlertAnswer(1);
  view.QueueAlertAnswer(7);  // out of range: the default button
  // Third call: the queue is empty, so the default button 0 is returned again.
  EXPECT_EQ(view.RunAlert(alert), 1);
  EXPECT_EQ(view.RunAlert(alert), 0);
  EXPECT_EQ(view.RunAlert(alert), 0);
  // Every RunAlert records its title key, including the ones answered by default, so there are
  // three.
  EXPECT_EQ(view.AlertTitleKeys().size(), 3u);
  // The key is the middle of the three title parts; the first names the table and the last is the
  // fallback text.
  EXPECT_EQ(view.AlertTitleKeys()[0], "BIDI_SPOOLER_DELAY_S");
}

TEST(ScriptedPanelView, PopupWindowsByCount) {
  // The count picks the job-notes popup sized for it.
  EXPECT_EQ(PopupJobNotesWindow(1), PanelWindow::kPopupJobNotes1);
  EXPECT_EQ(PopupJobNotesWindow(3), PanelWindow::kPopupJobNotes3);
  EXPECT_EQ(PopupJobNotesWindow(5), PanelWindow::kPopupJobNotes5);
}

}  // namespace
}  // namespace orlix
