// The option walk the print-path subcommands (print, ticket) share:
// positional arguments, "--", -h/--help, --json, --keys FILE, -o KEY=VALUE
// and --watermark DESCRIPTION. Each subcommand adds its own options through
// a handler.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orlixpde {

struct PrintOptions {
  std::vector<std::pair<std::string, std::string>> settings;  // -o KEY=VALUE, in order
  const char* watermark = nullptr;
  bool json = false;
  std::vector<const char*> positional;
};

// What an own-option handler answers besides an exit status.
inline constexpr int kOptionTaken = -1;
inline constexpr int kOptionUnknown = -2;
// `name` is the option as given; `value()` takes its argument (null when
// there is none).
using OwnOptionHandler = std::function<int(const std::string& name, const std::function<const char*()>& value)>;

// Prints "orlixpde COMMAND: MESSAGE" and the help hint on stderr; answers 2.
int PrintUsageError(const char* command, const std::string& message);

// Walks argv; answers -1 to go on, or the exit status (0 after the help,
// which is `usage`).
int ParsePrintOptions(int argc, char** argv, const char* command, const char* usage, PrintOptions& out,
                      const OwnOptionHandler& own);

}  // namespace orlixpde
