// Shared helpers of the fuzz harnesses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sanitizer/common_interface_defs.h>

namespace orlix_fuzz {

// A property the harness checks beyond "no crash". A failure aborts, which
// libFuzzer reports as a crash and keeps the input for. The summary goes
// through the sanitizer's report channel, which stays open when the run
// silences the harness's own output (-close_fd_mask).
#define FUZZ_CHECK(condition, what)                                      \
  do {                                                                   \
    if (!(condition)) {                                                  \
      __sanitizer_report_error_summary("fuzz check failed: " what);      \
      std::abort();                                                      \
    }                                                                    \
  } while (0)

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Splits the input at its first LF into a short selector line (a key, a
// mode) and the rest; inputs without an LF are all rest.
struct SplitInput {
  std::string_view head;
  std::string_view rest;
};
inline SplitInput SplitFirstLine(std::string_view text) {
  std::size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return {{}, text};
  return {text.substr(0, lf), text.substr(lf + 1)};
}

}  // namespace orlix_fuzz
