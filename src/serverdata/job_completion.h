// Waiting for a command job to complete, through libcups, and the
// process-wide path of the destination's PPD that the data is read back from.
#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

// True when the job titled `title` was seen to complete (CUPS job state 9);
// then the destination PPD path names the PPD of the job's queue. A job that
// was cancelled (7) or aborted (8) can never complete, nor can a job waiting
// on a stopped queue: the wait then ends with false. Otherwise it ends after
// 36 s. Only this user's jobs are asked about: by id when this process sent
// the job (NoteCommandJob), else this user's jobs by title; polls start 2 ms
// apart and back off to 500 ms (PollBackoff).
// It logs (through the log sink) when the job is found and how the wait ended;
// a wait that ends without completion is a warning.
bool isJobComple(const char* title);

namespace orlix {

// No pause follows completion: the print system applies a command job's
// PPD updates in the same step that marks the job completed, so once the
// job is seen completed its answer is in the queue's PPD.
struct JobCompletionTiming {
  // The wait gives up after attempts * poll.
  int attempts = 360;
  std::chrono::milliseconds poll{100};
};

// isJobComple with other timing (tests and tools).
bool WaitForJobCompletion(const char* title, const JobCompletionTiming& timing);

// Remembers that this process queued job `job_id` titled `title` (the most
// recent few are kept), so that waits ask about that job alone.
void NoteCommandJob(std::string_view title, int job_id);
// The id noted for `title`; 0 when none.
int NotedCommandJob(std::string_view title);

// A job's state as the server reports it to its owner.
struct JobStatus {
  int state = 0;        // ipp_jstate_t; 0 when the server could not be asked
  std::string message;  // the job's (or its printer's) state message
  std::string queue;    // the job's queue (from job-printer-uri)
};
JobStatus QueryJobStatus(int job_id);

// Why `queue` will not process jobs now: "printer 'Q' is stopped: <message
// or reasons>"; empty when it is not stopped or cannot be asked.
std::string StoppedQueueReason(const std::string& queue);

// Poll intervals of the waits: sixteen of 2 ms, then 10 ms growing by half
// each time up to 500 ms. A command job or a short print on an idle queue
// ends 5 to 30 ms after it was sent: the first polls see it end within a
// millisecond or two (steps of 4 ms over the same first 32 ms cost a print
// about 2 ms per wait); the growing steps and the cap keep many waiting
// users from loading the print system.
class PollBackoff {
 public:
  std::chrono::milliseconds Next() {
    if (quick_left_ > 0) {
      --quick_left_;
      return std::chrono::milliseconds(2);
    }
    const std::chrono::milliseconds now = next_;
    next_ = std::min(next_ + next_ / 2, std::chrono::milliseconds(500));
    return now;
  }

 private:
  int quick_left_ = 16;
  std::chrono::milliseconds next_{10};
};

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
