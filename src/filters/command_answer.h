// How every command answers: "INFO:"/"ERROR:" lines naming the command, and
// the small text helpers the commands share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "filters/command_request.h"

namespace orlix {

// A short printable rendering of outside text for a log line.
std::string PrintableText(std::string_view text, std::size_t limit = 80);

// The command's text, with the one-NUL stand-in read as the empty text.
std::string_view EffectiveText(std::string_view text);

struct CommandAnswer {
  CommandOutcome outcome;
  std::string name;  // the command, for log lines

  void Info(const std::string& line) { outcome.messages += "INFO: " + name + ": " + line + "\n"; }
  void Error(const std::string& line) { outcome.messages += "ERROR: " + name + ": " + line + "\n"; }
  CommandOutcome Accept(const std::string& line) {
    Info(line);
    outcome.accepted = true;
    return outcome;
  }
  CommandOutcome Refuse(const std::string& line) {
    Error(line);
    outcome.accepted = false;
    return outcome;
  }
};

}  // namespace orlix
