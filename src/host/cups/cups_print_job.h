// Submitting documents as one print job on a CUPS queue and waiting for the
// job's end: what pressing Print does after the panel has written the job's
// ticket. Shared by `orlixpde print`, the print app and the print dialog; the
// connection is libcups' default one (CUPS_SERVER chooses the server).
// Nothing here throws; failures come back as texts for the user.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/print_settings.h"

namespace orlix {

// One job option: name and value as given to cupsAddOption.
using JobOption = std::pair<std::string, std::string>;

// The job options of a print: the ticket reference (print setting
// "KAV.PSData." + bundle identifier, when it names a ticket id) and the
// standard attributes the settings map to: copies (the ticket's *VXCopies,
// else the host's count; only above 1), media (*PageSize), sides (*VXDuplex).
// Nothing else travels: every user can read a job's attributes, so driver
// options and job notes stay inside the ticket. Orientation and N-up are
// left to the ticket's own code (the print system would apply them twice).
std::vector<JobOption> JobOptionsFromSettings(const PrintSettings& settings);

// What submitting gave: the job's id (> 0), or 0 and why not.
struct SubmittedJob {
  int job_id = 0;
  std::string error;  // empty when job_id > 0
  bool ok() const { return job_id > 0; }
};

// Creates a job on `queue` titled `title` with `options` (no document yet)
// as cupsCreateJob does, in one request: cupsCreateJob first fetches the
// queue's destination and all its attributes, two more round trips each
// job. A queue instance ("queue/instance") goes through cupsCreateJob,
// which applies the instance's options. The job's id, or 0 with the
// server's reason in cupsLastErrorString.
int CreateQueueJob(const std::string& queue, const std::string& title, const std::vector<JobOption>& options);

// Creates a job on `queue` titled `title` with `options` and its one
// document in a single Print-Job request: `send_data` writes the document
// (cupsWriteRequestData) and answers whether every write went through. The
// format is `format` (CUPS_FORMAT_AUTO: the server detects it). A queue
// instance ("queue/instance") goes through cupsCreateJob and
// cupsStartDocument, which apply the instance's options. The job's id, or 0
// with the server's reason in cupsLastErrorString; a job the server made
// although its document did not arrive whole is cancelled.
int PrintQueueJob(const std::string& queue, const std::string& title, const std::vector<JobOption>& options,
                  const char* format, const std::string& document_name, const std::function<bool()>& send_data);

// Creates one job on `queue` titled `title` (the first file's name when
// empty) with the job options of `settings`, and sends `files` as its
// documents (format detected by the server). A failed document cancels the
// job. The error names the step and the server's reason.
SubmittedJob SubmitPrintJob(std::string_view queue, const std::vector<std::string>& files,
                            const PrintSettings& settings, std::string_view title = {});

// The same with the job options given directly.
SubmittedJob SubmitPrintJob(std::string_view queue, const std::vector<std::string>& files,
                            const std::vector<JobOption>& options, std::string_view title = {});

// Cancels a job this user owns; false when the server refused.
bool CancelPrintJob(std::string_view queue, int job_id);

// A job's state as the server last reported it.
struct JobEnd {
  int state = 0;        // ipp_jstate_t (3 pending .. 9 completed), 0 when unknown
  std::string message;  // the job's (or its printer's) state message, may be empty
  bool Completed() const { return state == 9; }
  // Stopped (6), cancelled, aborted or completed: the job will not go on by itself.
  bool Ended() const { return state >= 6; }
};

// The job's current state (state 0 when the server could not be asked).
JobEnd QueryJob(int job_id);

// "pending", "held", "processing", "stopped", "canceled", "aborted",
// "completed", else "unknown".
const char* JobStateName(int state);

// How a wait ended.
enum class JobWaitOutcome {
  kEnded,      // the job reached an end state (see JobEnd::Ended)
  kTimedOut,   // the deadline passed first
  kCancelled,  // the cancel flag was raised first (the job is left alone)
  kQueueStopped,  // the job waits on a stopped (or paused) queue; see queue_stopped
};

struct JobWait {
  JobWaitOutcome outcome = JobWaitOutcome::kTimedOut;
  JobEnd end;  // the last state seen
  std::string queue_stopped;  // "printer 'Q' is stopped: <why>" for kQueueStopped
};

// Waits until job `job_id` (one of this user's) ends, the deadline passes,
// `*cancel` becomes true (null: no cancel) or the job is seen waiting on a
// stopped queue. Asks about that job alone, polling 2 ms apart at first and
// backing off to 500 ms. Blocks the calling thread; safe to run off the GUI
// thread (each call uses libcups' per-thread connection).
JobWait WaitForJobEnd(int job_id, std::chrono::steady_clock::time_point deadline,
                      const std::atomic<bool>* cancel = nullptr);

}  // namespace orlix
