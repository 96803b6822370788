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

#include "serverdata/diagnostics.h"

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

void WriteElapsed(const char* what, double seconds) {
  char line[256];
  std::snprintf(line, sizeof line, "isJobComple: (%s) elapsed=%lf\n", what, seconds);
  WriteDiagnostic(line);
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

bool WaitForJobCompletion(const char* title, const JobCompletionTiming& timing) {
  if (title == nullptr) return false;
  const auto start = std::chrono::steady_clock::now();
  int wanted_id = 0;
  std::string destination;
  WaitEnd end = WaitEnd::kPending;
  char line[512];

  for (int attempt = timing.attempts - 1; attempt >= 0 && end == WaitEnd::kPending; --attempt) {
    const auto call_start = std::chrono::steady_clock::now();
    JobList list;
    list.count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list.jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    WriteElapsed("cupsGetJobs", SecondsSince(call_start));
    for (int i = 0; i < list.count && end == WaitEnd::kPending; ++i) {
      const cups_job_t& job = list.jobs[i];
      const char* job_title = job.title != nullptr ? job.title : "";
      if (wanted_id == 0 && std::strcmp(job_title, title) == 0) {
        wanted_id = job.id;
        std::snprintf(line, sizeof line, "isJobComple: try=%d id=%d, c=%s, j=%s, s=%d\n", attempt, job.id, job_title,
                      title, static_cast<int>(job.state));
        WriteDiagnostic(line);
      }
      if (wanted_id == 0 || job.id != wanted_id) continue;
      if (job.state == IPP_JSTATE_COMPLETED) {
        destination = job.dest != nullptr ? job.dest : "";
        std::snprintf(line, sizeof line, "isJobComple: try=%d, dest=%s\n", attempt, destination.c_str());
        WriteDiagnostic(line);
        end = WaitEnd::kCompleted;
      } else if (job.state == IPP_JSTATE_CANCELED || job.state == IPP_JSTATE_ABORTED) {
        // Final: waiting longer cannot change the answer.
        std::snprintf(line, sizeof line, "isJobComple: try=%d id=%d ended in state %d\n", attempt, job.id,
                      static_cast<int>(job.state));
        WriteDiagnostic(line);
        end = WaitEnd::kFinalOther;
      }
    }
    if (end == WaitEnd::kPending && attempt > 0) std::this_thread::sleep_for(timing.poll);
  }
  WriteElapsed("JobStatusCheck", SecondsSince(start));
  if (end != WaitEnd::kCompleted) {
    WriteElapsed("isJobComple", SecondsSince(start));
    return false;
  }

  std::string ppd;
  bool temporary = false;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  if (!destination.empty()) {
    cups_dest_t* dest = cupsGetDest(destination.c_str(), nullptr, count, dests);
    std::snprintf(line, sizeof line, "isJobComple: numdests=%d\n", count);
    WriteDiagnostic(line);
    if (dest != nullptr) {
      const char* path = cupsGetPPD2(CUPS_HTTP_DEFAULT, dest->name);
      if (path != nullptr) {
        ppd = path;
        temporary = true;
        std::snprintf(line, sizeof line, "isJobComple: new PPD=%s\n", path);
        WriteDiagnostic(line);
      }
    }
  }
  cupsFreeDests(count, dests);
  StoreDestination(ppd, temporary);
  std::this_thread::sleep_for(timing.settle);
  WriteElapsed("isJobComple", SecondsSince(start));
  return true;
}

}  // namespace orlix

bool isJobComple(const char* title) { return orlix::WaitForJobCompletion(title, orlix::JobCompletionTiming{}); }
