/*
 * Backs the command-line panel view: alerts are echoed to stderr and then handled by the scripted
 * base, and the job-notes window is answered row by row from the given notes or the terminal,
 * ending with OK or with a cancel that leaves a reason in error_.
 */
#include "terminal_panel_view.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace orlixpde {
namespace {

// Strips one leading '*' so "*Key" and "Key" meet in the same map entry.
std::string Bare(const std::string& keyword) { return !keyword.empty() && keyword[0] == '*' ? keyword.substr(1) : keyword; }

// Reads a line from the terminal; without echo for a secure field.
bool ReadLine(bool secure, std::string* line) {
  termios saved{};
  // Echo is turned off only when the terminal settings could be read, so they can be restored
  // afterwards.
  bool hidden = secure && ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (hidden) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  bool ok = static_cast<bool>(std::getline(std::cin, *line));
  if (hidden) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // Enter was not echoed, so this newline keeps later output off the prompt line.
    std::fputc('\n', stderr);
  }
  return ok;
}

}  // namespace

TerminalPanelView::TerminalPanelView(std::map<std::string, std::string> notes, bool interactive)
    : interactive_(interactive) {
  for (auto& [keyword, text] : notes) notes_[Bare(keyword)] = text;
}

int TerminalPanelView::RunAlert(const orlix::AlertRequest& request) {
  std::fprintf(stderr, "orlixpde print: %s\n", request.title.text.c_str());
  if (!request.message.text.empty()) std::fprintf(stderr, "  %s\n", request.message.text.c_str());
  if (!request.buttons.empty()) std::fprintf(stderr, "  -> %s\n", request.buttons[0].text.c_str());
  return ScriptedPanelView::RunAlert(request);
}

void TerminalPanelView::RunModal(orlix::PanelWindow window) {
  auto layout = popup_layout(window);
  orlix::PanelEvents* handler = events();
  if (!layout || !handler) {
    ScriptedPanelView::RunModal(window);
    return;
  }
  std::vector<std::string> answers;
  for (const orlix::PopupJobNoteRow& row : layout->rows) {
    auto given = notes_.find(Bare(row.keyword));
    if (given != notes_.end()) {
      // The index is the row's position, since each earlier row pushed exactly one answer.
      answers.push_back(handler->OnPopupJobNoteTextChanged(static_cast<int>(answers.size()), given->second));
      continue;
    }
    if (!interactive_) {
      error_ = "the job note '" + row.label + "' (" + Bare(row.keyword) + ") needs an answer: give --note " +
               Bare(row.keyword) + "=TEXT";
      handler->OnPopupJobNotesCancel();
      return;
    }
    std::fprintf(stderr, "%s — %s%s: ", layout->title.c_str(), row.label.c_str(),
                 row.text.empty() || row.secure ? "" : (" [" + row.text + "]").c_str());
    std::string line;
    if (!ReadLine(row.secure, &line)) {
      error_ = "no answer for the job note '" + row.label + "'";
      handler->OnPopupJobNotesCancel();
      return;
    }
    // An empty line keeps the row's current text, even for a secure row whose text the prompt did
    // not show.
    if (line.empty()) line = row.text;
    answers.push_back(handler->OnPopupJobNoteTextChanged(static_cast<int>(answers.size()), line));
  }
  handler->OnPopupJobNotesOK(answers);
}

}  // namespace orlixpde
