// Parses many files in a few forked worker processes, so that a crash, a
// sanitizer abort, a leak or a hang costs one file's verdict instead of the
// whole run. Each worker takes one file at a time over a pipe; the parent
// watches its clock, its stderr and how it ends.
//
// Leaks are looked for every few files (a full leak check costs more than
// parsing a typical PPD). When one turns up, the files since the last clean
// check are parsed again in a fresh worker with a check after each, which
// names the file that leaked.
#pragma once

#include <string>
#include <vector>

#include "parse_engine.h"

namespace orlix::corpus {

enum class Verdict {
  kValid,      // parsed; the model calls the PPD valid
  kInvalid,    // parsed; the model refuses it (not one of ours) -- fine
  kCrash,      // the worker died of a signal or exited mid-file
  kSanitizer,  // AddressSanitizer or UndefinedBehaviorSanitizer found an error
  kLeak,       // memory the parse allocated was not released
  kHang,       // no answer within the time limit
  kMisreport,  // parsed without harm, but the report is wrong
};

const char* VerdictName(Verdict verdict);
inline bool Passed(Verdict verdict) {
  return verdict == Verdict::kValid || verdict == Verdict::kInvalid;
}

struct FileResult {
  Verdict verdict = Verdict::kCrash;
  double seconds = 0;  // time the parse took (the limit, for a hang)
  std::string report;  // the check-style lines, for a file that parsed
  std::string detail;  // how the worker ended, what it wrote to stderr, what is wrong
};

struct PoolOptions {
  int jobs = 2;
  double timeout_seconds = 60;
  Engine engine = Engine::kOrlix;
  // Look for leaks between files (sanitizer builds only).
  bool leak_check = true;
  // Files parsed between two leak checks.
  int leak_check_every = 32;
  // Print a progress line to stderr this often; 0 for never.
  double progress_seconds = 15;
};

// One result per path, in the order of `paths`.
std::vector<FileResult> ParseAll(const std::vector<std::string>& paths, const PoolOptions& options);

// Whether this build can check for leaks between files.
bool LeakCheckAvailable();

}  // namespace orlix::corpus
