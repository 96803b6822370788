#include "serverdata/job_completion.h"

#include <cups/cups.h>
#include <cups/ppd.h>

// libcups 2.4 marks its PPD API deprecated; the queue's PPD is what the driver
// reads, so it stays in use.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "util/log.h"

namespace orlix {

namespace {

constexpr std::size_t kMaxPPDPath = 1023;

struct DestinationPPD {
  std::string path;
  bool temporary = false;  // a link or copy fetched from the server: ours to remove
};

DestinationPPD& Destination() {
  static DestinationPPD destination;
  return destination;
}

void RemoveTemporaryDestination() {
  DestinationPPD& d = Destination();
  if (d.temporary && !d.path.empty()) ::unlink(d.path.c_str());
  d.temporary = false;
}

void StoreDestination(std::string path, bool temporary) {
  static bool registered = false;
  if (!registered) {
    std::atexit(RemoveTemporaryDestination);
    registered = true;
  }
  RemoveTemporaryDestination();
  if (path.size() > kMaxPPDPath) path.resize(kMaxPPDPath);
  Destination().path = std::move(path);
  Destination().temporary = temporary;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct JobList {
  cups_job_t* jobs = nullptr;
  int count = 0;
  ~JobList() {
    if (jobs != nullptr) cupsFreeJobs(count, jobs);
  }
};

enum class WaitEnd { kPending, kCompleted, kFinalOther };

}  // namespace

std::string DestinationPPDPath() { return Destination().path; }

void SetDestinationPPDPath(std::string_view path) { StoreDestination(std::string(path), false); }

namespace {

// The job's job-printer-state-message: what the queue's filters last
// reported at the level that the print system keeps (errors of a command
// job); empty when none or when it cannot be read.
std::string JobPrinterStateMessage(int job_id) {
  char uri[64];
  std::snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", job_id);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const kWanted[] = {"job-printer-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, kWanted);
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

bool WaitForJobCompletion(const char* title, const JobCompletionTiming& timing) {
  const CommandJobEnd end = WaitForCommandJobResult(title, timing).end;
  return end == CommandJobEnd::kCompleted || end == CommandJobEnd::kRefused;
}

CommandJobEnd WaitForCommandJobEnd(const char* title) {
  return WaitForCommandJobResult(title, JobCompletionTiming{}).end;
}

CommandJobResult WaitForCommandJobResult(const char* title, const JobCompletionTiming& timing) {
  if (title == nullptr) return {};
  const auto start = std::chrono::steady_clock::now();
  int wanted_id = 0;
  int last_state = 0;
  std::string destination;
  WaitEnd end = WaitEnd::kPending;
  char line[512];

  // One line when the job is found and one when the wait ends; the polls
  // themselves log nothing.
  for (int attempt = timing.attempts - 1; attempt >= 0 && end == WaitEnd::kPending; --attempt) {
    JobList list;
    list.count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list.jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < list.count && end == WaitEnd::kPending; ++i) {
      const cups_job_t& job = list.jobs[i];
      const char* job_title = job.title != nullptr ? job.title : "";
      if (wanted_id == 0 && std::strcmp(job_title, title) == 0) {
        wanted_id = job.id;
        std::snprintf(line, sizeof line, "isJobComple: %s is job %d (state %d)", title, job.id,
                      static_cast<int>(job.state));
        LogLine(LogLevel::kDebug, line);
      }
      if (wanted_id == 0 || job.id != wanted_id) continue;
      last_state = static_cast<int>(job.state);
      if (job.state == IPP_JSTATE_COMPLETED) {
        destination = job.dest != nullptr ? job.dest : "";
        end = WaitEnd::kCompleted;
      } else if (job.state == IPP_JSTATE_CANCELED || job.state == IPP_JSTATE_ABORTED) {
        // Final: waiting longer cannot change the answer.
        end = WaitEnd::kFinalOther;
      }
    }
    if (end == WaitEnd::kPending && attempt > 0) std::this_thread::sleep_for(timing.poll);
  }
  if (end != WaitEnd::kCompleted) {
    if (wanted_id == 0) {
      std::snprintf(line, sizeof line, "isJobComple: no job %s seen in %.1f s", title, SecondsSince(start));
    } else if (end == WaitEnd::kFinalOther) {
      std::snprintf(line, sizeof line, "isJobComple: job %d (%s) ended in state %d, not completed", wanted_id, title,
                    last_state);
    } else {
      std::snprintf(line, sizeof line, "isJobComple: job %d (%s) not completed in %.1f s (state %d)", wanted_id,
                    title, SecondsSince(start), last_state);
    }
    LogLine(LogLevel::kWarning, line);
    return {end == WaitEnd::kFinalOther ? CommandJobEnd::kFailed : CommandJobEnd::kNoEnd, {}};
  }

  CommandJobResult result{CommandJobEnd::kCompleted, JobPrinterStateMessage(wanted_id)};
  if (!result.message.empty()) {
    result.end = CommandJobEnd::kRefused;
    std::snprintf(line, sizeof line, "isJobComple: job %d (%s) was refused: %s", wanted_id, title,
                  result.message.c_str());
    LogLine(LogLevel::kWarning, line);
  }

  std::string ppd;
  bool temporary = false;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  if (!destination.empty()) {
    if (cups_dest_t* dest = cupsGetDest(destination.c_str(), nullptr, count, dests); dest != nullptr) {
      if (const char* path = cupsGetPPD2(CUPS_HTTP_DEFAULT, dest->name); path != nullptr) {
        ppd = path;
        temporary = true;
      }
    }
  }
  cupsFreeDests(count, dests);
  if (ppd.empty()) {
    std::snprintf(line, sizeof line, "isJobComple: job %d (%s) completed on %s, whose PPD cannot be had", wanted_id,
                  title, destination.c_str());
    LogLine(LogLevel::kWarning, line);
  }
  StoreDestination(ppd, temporary);
  std::this_thread::sleep_for(timing.settle);
  std::snprintf(line, sizeof line, "isJobComple: job %d (%s) completed on %s in %.1f s", wanted_id, title,
                destination.c_str(), SecondsSince(start));
  LogLine(LogLevel::kDebug, line);
  return result;
}

}  // namespace orlix

bool isJobComple(const char* title) { return orlix::WaitForJobCompletion(title, orlix::JobCompletionTiming{}); }
