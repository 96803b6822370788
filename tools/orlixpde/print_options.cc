/*
 * Walks the arguments of the print-path subcommands: positional arguments are kept in order,
 * shared options are tried first, and only names none of them takes reach the subcommand's
 * handler.
 */
#include "print_options.h"

#include <cstdio>

#include "keys_option.h"
#include "model_support.h"

namespace orlixpde {

int PrintUsageError(const char* command, const std::string& message) {
  std::fprintf(stderr, "orlixpde %s: %s\nTry 'orlixpde %s --help'.\n", command, message.c_str(), command);
  return 2;
}

int ParsePrintOptions(int argc, char** argv, const char* command, const char* usage, PrintOptions& out,
                      const OwnOptionHandler& own) {
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" is positional, as is every argument once "--" has been seen.
    if (options_done || arg[0] != '-' || arg[1] == '\0') {
      out.positional.push_back(arg);
      continue;
    }
    const std::string name = arg;
    // value() consumes the next argument by advancing i, so the loop's ++i lands after it; at the
    // end of argv it yields null and leaves i alone.
    const std::function<const char*()> value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    int keys_status = 0;
    if (name == "--") {
      options_done = true;
    } else if (name == "--help" || name == "-h") {
      std::fputs(usage, stdout);
      return 0;
    } else if (name == "--json") {
      out.json = true;
    } else if (TakeKeysOption(argc, argv, &i, &keys_status)) {
      if (keys_status != 0) return keys_status;
      --i;  // the loop steps past the option itself
    } else if (std::string error; TakeSettingOption(argc, argv, &i, &out.settings, &error)) {
      if (!error.empty()) return PrintUsageError(command, error);
    } else if (name == "--watermark") {
      out.watermark = value();
      if (out.watermark == nullptr) return PrintUsageError(command, "option '--watermark' needs DESCRIPTION");
    } else if (const int status = own(name, value); status == kOptionUnknown) {
      return PrintUsageError(command, "unknown option " + name);
    } else if (status != kOptionTaken) {
      return status;
    }
  }
  return -1;
}

}  // namespace orlixpde
