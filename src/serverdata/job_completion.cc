/*
 * Waits through libcups IPP requests until a print job, found by a noted id or by title, reaches a
 * final state, and records the PPD of the queue it completed on as a process-wide path.
 * WaitForCommandJobResult drives the loop. It resolves the job id, polls QueryJobStatus at
 * PollBackoff intervals, and asks StoppedQueueReason once a job that is not processing has waited
 * over a second. On completion it reads job-printer-state-message to tell a refused command from
 * an accepted one. It then fetches the queue's PPD with cupsGetPPD2 and hands it to
 * StoreDestination, which first removes any earlier fetched file. WaitForJobCompletion,
 * WaitForCommandJobEnd and isJobComple reduce that result to a bool or an end code.
 */
#include "serverdata/job_completion.h"

#include <cups/cups.h>
#include <cups/ppd.h>

// libcups 2.4 marks its PPD API deprecated; the queue's PPD is what the driver
// reads, so it stays in use.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <thread>
#include <unistd.h>

#include "util/log.h"

namespace orlix {

namespace {

// Longest path kept: StoreDestination cuts a 1100-byte path to its first 1023 bytes.
constexpr std::size_t kMaxPPDPath = 1023;

// The one destination record of the process; temporary marks a file that
// RemoveTemporaryDestination may unlink.
struct DestinationPPD {
  std::string path;
  bool temporary = false;  // a link or copy fetched from the server: ours to remove
};

// A function-local static, built on first use, so every caller shares one instance.
DestinationPPD& Destination() {
  static DestinationPPD destination;
  return destination;
}

// Clearing the flag makes a later call (at exit or from the next store) leave the file alone; the
// path itself stays, so DestinationPPDPath still returns it.
void RemoveTemporaryDestination() {
  DestinationPPD& d = Destination();
  if (d.temporary && !d.path.empty()) ::unlink(d.path.c_str());
  d.temporary = false;
}

// The exit cleanup is registered on the first store only, so a fetched PPD still named when the
// process exits is removed.
void StoreDestination(std::string path, bool temporary) {
  static bool registered = false;
  if (!registered) {
    std::atexit(RemoveTemporaryDestination);
    registered = true;
  }
  // Must run before the path is replaced, since it reads the old path to unlink it.
  RemoveTemporaryDestination();
  if (path.size() > kMaxPPDPath) path.resize(kMaxPPDPath);
  Destination().path = std::move(path);
  Destination().temporary = temporary;
}

// Elapsed seconds as a double, for the %.1f figures in the log lines.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Owns the array cupsGetJobs2 fills, so every return from FindOwnJob frees it with the matching
// count.
struct JobList {
  cups_job_t* jobs = nullptr;
  int count = 0;
  ~JobList() {
    if (jobs != nullptr) cupsFreeJobs(count, jobs);
  }
};

// Outcome of the poll loop; kFinalOther covers cancelled, aborted and stopped-queue cases, all
// reported as kFailed.
enum class WaitEnd { kPending, kCompleted, kFinalOther };

}  // namespace

// Returns a copy, so a caller's value survives a later StoreDestination.
std::string DestinationPPDPath() { return Destination().path; }

// A path set here is never marked temporary, so it is not unlinked later; a temporary one held
// before is.
void SetDestinationPPDPath(std::string_view path) { StoreDestination(std::string(path), false); }

namespace {

// Lets unique_ptr delete an IPP response with ippDelete on every return path.
struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

std::mutex& NotedJobsLock() {
  static std::mutex lock;
  return lock;
}

// Pairs of (title, id), oldest first, guarded by NotedJobsLock.
std::deque<std::pair<std::string, int>>& NotedJobs() {
  static std::deque<std::pair<std::string, int>> jobs;
  return jobs;
}

// Noting a 33rd job drops the oldest, leaving the 32 most recent.
constexpr std::size_t kNotedJobs = 32;

// This user's job titled `title` (by title: other users' titles are hidden
// from us anyway); its id and state, or id 0.
std::pair<int, int> FindOwnJob(const char* title) {
  JobList list;
  // myjobs=1 with CUPS_WHICHJOBS_ALL lists this user's jobs on all queues, finished ones included,
  // so a job that completed before the first poll is still found; the first title match wins.
  list.count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list.jobs, nullptr, 1, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < list.count; ++i) {
    const cups_job_t& job = list.jobs[i];
    if (job.title != nullptr && std::strcmp(job.title, title) == 0) return {job.id, static_cast<int>(job.state)};
  }
  return {0, 0};
}

std::string QueueOfPrinterUri(const char* uri) {
  if (uri == nullptr) return {};
  const char* slash = std::strrchr(uri, '/');
  return slash != nullptr ? std::string(slash + 1) : std::string();
}

// The job's job-printer-state-message: what the queue's filters last
// reported at the level that the print system keeps (errors of a command
// job); empty when none or when it cannot be read.
std::string JobPrinterStateMessage(int job_id) {
  // Room for the 21-character prefix plus any int id with its sign.
  char uri[64];
  std::snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", job_id);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const kWanted[] = {"job-printer-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, kWanted);
  // cupsDoRequest takes and frees the request, so only the response is deleted here.
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  std::string message;
  if (ipp_attribute_t* attr =
          response != nullptr ? ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT) : nullptr) {
    const char* text = ippGetString(attr, 0, nullptr);
    message = text != nullptr ? text : "";
  }
  ippDelete(response);
  return message;
}

}  // namespace

void NoteCommandJob(std::string_view title, int job_id) {
  std::lock_guard<std::mutex> hold(NotedJobsLock());
  auto& jobs = NotedJobs();
  jobs.emplace_back(std::string(title), job_id);
  while (jobs.size() > kNotedJobs) jobs.pop_front();
}

int NotedCommandJob(std::string_view title) {
  std::lock_guard<std::mutex> hold(NotedJobsLock());
  const auto& jobs = NotedJobs();
  for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) {
    if (it->first == title) return it->second;
  }
  return 0;
}

// state stays 0 on a failed request or an IPP status above successful-ok-conflicting-attributes;
// callers read 0 as not asked.
JobStatus QueryJobStatus(int job_id) {
  JobStatus status;
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[256];
  std::snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", job_id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const kWanted[] = {"job-state", "job-state-message", "job-printer-state-message",
                                        "job-printer-uri"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, kWanted);
  IppPtr response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
  if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return status;
  if (ipp_attribute_t* a = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM)) {
    status.state = ippGetInteger(a, 0);
  }
  if (ipp_attribute_t* a = ippFindAttribute(response.get(), "job-printer-uri", IPP_TAG_URI)) {
    status.queue = QueueOfPrinterUri(ippGetString(a, 0, nullptr));
  }
  // The printer-state message is tried first and the job's own message second; the first non-empty
  // one wins.
  for (const char* name : {"job-printer-state-message", "job-state-message"}) {
    ipp_attribute_t* a = ippFindAttribute(response.get(), name, IPP_TAG_TEXT);
    const char* text = a != nullptr ? ippGetString(a, 0, nullptr) : nullptr;
    if (text != nullptr && *text != '\0') {
      status.message = text;
      break;
    }
  }
  return status;
}

// Non-empty only for a stopped printer: the state message, else the reasons joined by ", " without
// "none", e.g. {"paused","media-empty"} gives "printer 'Q' is stopped: paused, media-empty".
std::string StoppedQueueReason(const std::string& queue) {
  if (queue.empty()) return {};
  char uri[1024];
  // HTTP_URI_CODING_ALL encodes the queue name into the resource path; ippPort gives the
  // configured IPP port.
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const kWanted[] = {"printer-state", "printer-state-message", "printer-state-reasons"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kWanted);
  IppPtr response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
  if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return {};
  ipp_attribute_t* state = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
  if (state == nullptr || ippGetInteger(state, 0) != IPP_PSTATE_STOPPED) return {};
  std::string why;
  if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT)) {
    if (const char* text = ippGetString(a, 0, nullptr); text != nullptr) why = text;
  }
  if (why.empty()) {
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD)) {
      for (int i = 0; i < ippGetCount(a); ++i) {
        const char* reason = ippGetString(a, i, nullptr);
        if (reason == nullptr || std::strcmp(reason, "none") == 0) continue;
        if (!why.empty()) why += ", ";
        why += reason;
      }
    }
  }
  return "printer '" + queue + "' is stopped" + (why.empty() ? std::string() : ": " + why);
}

bool WaitForJobCompletion(const char* title, const JobCompletionTiming& timing) {
  // A refused command still completed and stored its PPD path, so it counts as true.
  const CommandJobEnd end = WaitForCommandJobResult(title, timing).end;
  return end == CommandJobEnd::kCompleted || end == CommandJobEnd::kRefused;
}

CommandJobEnd WaitForCommandJobEnd(const char* title) {
  return WaitForCommandJobResult(title, JobCompletionTiming{}).end;
}

CommandJobResult WaitForCommandJobResult(const char* title, const JobCompletionTiming& timing) {
  // A null title returns kNoEnd with no message and logs nothing.
  if (title == nullptr) return {};
  const auto start = std::chrono::steady_clock::now();
  // With the default timing, 360 * 100 ms gives a 36 s deadline; attempts of 0 or less still allow
  // one poll interval.
  const auto deadline = start + timing.poll * std::max(timing.attempts, 1);
  // An id noted by this process is asked about directly; the title lookup runs only when none is
  // noted.
  int wanted_id = NotedCommandJob(title);
  int last_state = 0;
  std::string destination;
  std::string stopped;
  WaitEnd end = WaitEnd::kPending;
  char line[512];
  PollBackoff backoff;
  bool logged_id = false;

  // One line when the job is found and one when the wait ends; the polls
  // themselves log nothing.
  while (end == WaitEnd::kPending) {
    // Repeated each poll until the job shows up, since it may not be listed yet.
    if (wanted_id == 0) {
      const auto [id, state] = FindOwnJob(title);
      wanted_id = id;
      last_state = state;
    }
    if (wanted_id != 0) {
      const JobStatus status = QueryJobStatus(wanted_id);
      // A failed query keeps the previous state rather than resetting it to 0.
      if (status.state != 0) last_state = status.state;
      if (!logged_id) {
        std::snprintf(line, sizeof line, "isJobComple: %s is job %d (state %d)", title, wanted_id, last_state);
        LogLine(LogLevel::kDebug, line);
        logged_id = true;
      }
      if (last_state == IPP_JSTATE_COMPLETED) {
        destination = status.queue;
        end = WaitEnd::kCompleted;
        break;
      }
      if (last_state == IPP_JSTATE_CANCELED || last_state == IPP_JSTATE_ABORTED) {
        // Final: waiting longer cannot change the answer.
        end = WaitEnd::kFinalOther;
        break;
      }
      // During the first second only the job is queried; after that, a job that is not processing
      // has its queue checked, and a stopped queue ends the wait as final.
      if (last_state != IPP_JSTATE_PROCESSING && std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) {
        stopped = StoppedQueueReason(status.queue);
        if (!stopped.empty()) {
          end = WaitEnd::kFinalOther;
          break;
        }
      }
    }
    // The deadline is checked after a poll, so at least one poll runs even when the deadline has
    // already passed.
    if (std::chrono::steady_clock::now() >= deadline) break;
    // Sixteen sleeps of 2 ms, then 10, 15, 22, 33, 49, 73, 109, 163, 244, 366 and 500 ms from then
    // on.
    std::this_thread::sleep_for(backoff.Next());
  }
  // The log line is chosen in order: never found, stopped queue, other final state, timeout.
  if (end != WaitEnd::kCompleted) {
    if (wanted_id == 0) {
      std::snprintf(line, sizeof line, "isJobComple: no job %s seen in %.1f s", title, SecondsSince(start));
    } else if (!stopped.empty()) {
      std::snprintf(line, sizeof line, "isJobComple: job %d (%s) waits: %s", wanted_id, title, stopped.c_str());
    } else if (end == WaitEnd::kFinalOther) {
      std::snprintf(line, sizeof line, "isJobComple: job %d (%s) ended in state %d, not completed", wanted_id, title,
                    last_state);
    } else {
      std::snprintf(line, sizeof line, "isJobComple: job %d (%s) not completed in %.1f s (state %d)", wanted_id,
                    title, SecondsSince(start), last_state);
    }
    LogLine(LogLevel::kWarning, line);
    // A final state gives kFailed, while never seen or a timeout gives kNoEnd; neither carries a
    // message.
    return {end == WaitEnd::kFinalOther ? CommandJobEnd::kFailed : CommandJobEnd::kNoEnd, {}};
  }

  // A non-empty job-printer-state-message turns completion into kRefused, but the PPD is still
  // fetched and stored below.
  CommandJobResult result{CommandJobEnd::kCompleted, JobPrinterStateMessage(wanted_id)};
  if (!result.message.empty()) {
    result.end = CommandJobEnd::kRefused;
    std::snprintf(line, sizeof line, "isJobComple: job %d (%s) was refused: %s", wanted_id, title,
                  result.message.c_str());
    LogLine(LogLevel::kWarning, line);
  }

  std::string ppd;
  bool temporary = false;
  if (!destination.empty()) {
    // cupsGetPPD2 writes the PPD to a temporary file and returns its name; it is marked temporary
    // so the next store or exit removes it.
    if (const char* path = cupsGetPPD2(CUPS_HTTP_DEFAULT, destination.c_str()); path != nullptr) {
      ppd = path;
      temporary = true;
    }
  }
  if (ppd.empty()) {
    std::snprintf(line, sizeof line, "isJobComple: job %d (%s) completed on %s, whose PPD cannot be had", wanted_id,
                  title, destination.c_str());
    LogLine(LogLevel::kWarning, line);
  }
  // With no PPD an empty path is stored, removing any earlier fetched file so the path no longer
  // names another queue's PPD.
  StoreDestination(ppd, temporary);
  std::snprintf(line, sizeof line, "isJobComple: job %d (%s) completed on %s in %.1f s", wanted_id, title,
                destination.c_str(), SecondsSince(start));
  LogLine(LogLevel::kDebug, line);
  return result;
}

}  // namespace orlix

// Default timing; true for both accepted and refused completion.
bool isJobComple(const char* title) { return orlix::WaitForJobCompletion(title, orlix::JobCompletionTiming{}); }
