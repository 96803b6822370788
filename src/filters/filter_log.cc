#include "filters/filter_log.h"

#include <cstdio>
#include <string>

namespace orlix {

void FilterLogSink::Write(LogLevel level, std::string_view line) {
  const char* prefix = level == LogLevel::kError     ? "ERROR: "
                       : level == LogLevel::kWarning ? "WARNING: "
                       : level == LogLevel::kInfo    ? "INFO: "
                                                     : "DEBUG: ";
  // One line each, within what the scheduler reads from a filter.
  std::string text(line.substr(0, 1000));
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
}

}  // namespace orlix
