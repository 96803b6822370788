// The panel's view for the command line: alerts go to standard error and
// take their default button; the popup job-notes window asks on the
// terminal when standard input is one, else takes the answers given with
// --note KEYWORD=TEXT and cancels, with a message, when one is missing.
#pragma once

#include <map>
#include <string>

#include "panel/scripted_panel_view.h"

namespace orlixpde {

class TerminalPanelView : public orlix::ScriptedPanelView {
 public:
  // `notes`: answers by keyword (with or without "*"); `interactive`: ask
  // on the terminal for notes without an answer.
  TerminalPanelView(std::map<std::string, std::string> notes, bool interactive);

  int RunAlert(const orlix::AlertRequest& request) override;
  void RunModal(orlix::PanelWindow window) override;

  // Why the prompt was cancelled; empty when it was not.
  const std::string& error() const { return error_; }

 private:
  std::map<std::string, std::string> notes_;
  bool interactive_;
  std::string error_;
};

}  // namespace orlixpde
