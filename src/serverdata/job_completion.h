// Waiting for a command job to complete, through libcups, and the
// process-wide path of the destination's PPD that the data is read back from.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

// True when the job titled `title` was seen to complete (CUPS job state 9);
// then the destination PPD path names the PPD of the job's queue. A job that
// was cancelled (7) or aborted (8) can never complete: the wait ends at once
// with false. Otherwise the wait ends after 360 polls 100 ms apart.
// It logs (through the log sink) when the job is found and how the wait ended;
// a wait that ends without completion is a warning.
bool isJobComple(const char* title);

namespace orlix {

struct JobCompletionTiming {
  int attempts = 360;
  std::chrono::milliseconds poll{100};
  // Pause after completion, before the PPD is read back.
  std::chrono::milliseconds settle{700};
};

// isJobComple with other timing (tests and tools).
bool WaitForJobCompletion(const char* title, const JobCompletionTiming& timing);

// How the wait for a command job ended.
enum class CommandJobEnd {
  kCompleted,  // completed, and the queue's command processor reported no error
  kRefused,    // completed, but the processor refused the text: it reported an
               // error, which the print system keeps as the job's
               // job-printer-state-message (an accepted job has none)
  kFailed,     // cancelled or aborted: it can never complete
  kNoEnd,      // not seen, or not final when the wait ended
};
struct CommandJobResult {
  CommandJobEnd end = CommandJobEnd::kNoEnd;
  std::string message;  // the processor's error for kRefused
};
// The wait of isJobComple, telling a refused command from an accepted one.
CommandJobResult WaitForCommandJobResult(const char* title, const JobCompletionTiming& timing);
// The same with the default timing.
CommandJobEnd WaitForCommandJobEnd(const char* title);

// The process-wide destination PPD path (empty when none); a copy of it.
std::string DestinationPPDPath();
// Replaces it. A temporary file the previous value named, fetched by the
// wait, is removed.
void SetDestinationPPDPath(std::string_view path);

}  // namespace orlix
