/*
 * Turns print settings into CUPS job options and sends jobs to a queue. A queue name with a slash
 * goes through cupsCreateJob and cupsStartDocument; a plain name gets hand-built Create-Job or
 * Print-Job requests addressed to the local server. Document bytes come from a caller callback
 * writing with cupsWriteRequestData, and a job whose data or finish step fails is cancelled, so it
 * never prints half-sent. Job progress is read by polling QueryJobStatus with a growing backoff
 * until the job ends, its queue stops, the caller cancels or a deadline passes.
 */
#include "host/cups/cups_print_job.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <memory>
#include <thread>

#include "host/plist_value.h"
#include "filters/ticket_lookup.h"
#include "serverdata/job_completion.h"
#include "util/plugin_identity.h"

namespace orlix {

namespace {

// Frees IPP responses with ippDelete when the owning pointer leaves scope.
struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

// Closes files opened for submission on every return path.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// "/tmp/a.pdf" gives "a.pdf"; a path without a slash is returned whole.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

namespace {

// Only scalar values count; arrays, dictionaries and data give nullopt, as does a missing key.
std::optional<std::string> TextSetting(const PrintSettings& settings, std::string_view key) {
  const std::optional<PlistValue> value = settings.GetValue(key);
  if (!value || value->is_array() || value->is_dictionary() || value->is_data()) return std::nullopt;
  return PlistValueToText(*value);
}

// 1 to 64 characters of ASCII letters, digits, '.', '_' or '-'. "A4" passes; "Letter Small" fails
// on the space.
bool IsKeyword(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// The ticket reference is passed only when ParseTicketReference accepts it. *VXCopies overrides
// the settings' count only when the whole text is a decimal from 1 to 9999: "3" sets 3, "3x" is
// ignored. A single copy sends no copies option. Duplex values other than the three named send no
// sides option.
std::vector<JobOption> JobOptionsFromSettings(const PrintSettings& settings) {
  std::vector<JobOption> options;
  const std::string key = CreatePostscriptDataFileKey();
  if (const std::optional<std::string> reference = TextSetting(settings, key);
      reference && ParseTicketReference(*reference)) {
    options.emplace_back(key, *reference);
  }
  // The ticket sets the copies in the job itself (*VXCopies); the job's own
  // count says the same, so the two never disagree.
  int copies = settings.Copies();
  if (const std::optional<std::string> text = TextSetting(settings, "*VXCopies")) {
    char* end = nullptr;
    const long n = std::strtol(text->c_str(), &end, 10);
    if (end != text->c_str() && *end == '\0' && n >= 1 && n <= 9999) copies = static_cast<int>(n);
  }
  if (copies > 1) options.emplace_back("copies", std::to_string(copies));
  if (const std::optional<std::string> size = TextSetting(settings, "*PageSize"); size && IsKeyword(*size)) {
    options.emplace_back("media", *size);
  }
  if (const std::optional<std::string> duplex = TextSetting(settings, "*VXDuplex")) {
    if (*duplex == "None") options.emplace_back("sides", "one-sided");
    if (*duplex == "DuplexNoTumble") options.emplace_back("sides", "two-sided-long-edge");
    if (*duplex == "DuplexTumble") options.emplace_back("sides", "two-sided-short-edge");
  }
  return options;
}

namespace {

// A job request for a local queue, addressed and titled, the document's name
// and format when it carries one, then the job's options as both operation
// and job attributes (as cupsCreateJob sends them; the operation group
// comes first).
ipp_t* NewQueueJobRequest(ipp_op_t operation, const std::string& queue, const std::string& title, int count,
                          cups_option_t* options, const char* format = nullptr,
                          const std::string& document_name = {}) {
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  // The job belongs to the user libcups reports, which is who may later query or cancel it.
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  if (!title.empty()) ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  if (!document_name.empty()) {
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, document_name.c_str());
  }
  if (format != nullptr) ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, format);
  cupsEncodeOptions2(request, count, options, IPP_TAG_OPERATION);
  cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
  return request;
}

}  // namespace

// Returns the new job id, or 0 on failure. The option list is freed once its values are encoded
// into the request. A name with a slash skips the hand-built request, whose resource path assumes
// a plain printer name.
int CreateQueueJob(const std::string& queue, const std::string& title, const std::vector<JobOption>& job_options) {
  int count = 0;
  cups_option_t* options = nullptr;
  for (const auto& [name, value] : job_options) count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
  if (queue.find('/') != std::string::npos) {
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    return job;
  }
  ipp_t* request = NewQueueJobRequest(IPP_OP_CREATE_JOB, queue, title, count, options);
  cupsFreeOptions(count, options);
  const std::string resource = "/printers/" + queue;
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, resource.c_str());
  int job = 0;
  if (ipp_attribute_t* id = response != nullptr ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr)
    job = ippGetInteger(id, 0);
  ippDelete(response);
  // cupsLastError reflects the cupsDoRequest above, so an id in an error response is not returned.
  return cupsLastError() <= IPP_STATUS_OK_CONFLICTING ? job : 0;
}

// Returns the job id or 0. With a slash in the name, the job is created first and a single last
// document is started. Otherwise one Print-Job request carries attributes and data, sent with
// CUPS_LENGTH_VARIABLE because the data's length is not known beforehand.
int PrintQueueJob(const std::string& queue, const std::string& title, const std::vector<JobOption>& job_options,
                  const char* format, const std::string& document_name, const std::function<bool()>& send_data) {
  if (queue.find('/') != std::string::npos) {
    const int job = CreateQueueJob(queue, title, job_options);
    if (job <= 0) return 0;
    bool ok = cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, document_name.c_str(), format, 1) ==
              HTTP_STATUS_CONTINUE;
    ok = ok && send_data();
    // Finishing is needed even after a failed write, to end the request.
    ok = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) <= IPP_STATUS_OK_CONFLICTING && ok;
    if (ok) return job;
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
    return 0;
  }
  int count = 0;
  cups_option_t* options = nullptr;
  for (const auto& [name, value] : job_options) count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
  ipp_t* request = NewQueueJobRequest(IPP_OP_PRINT_JOB, queue, title, count, options, format, document_name);
  cupsFreeOptions(count, options);
  const std::string resource = "/printers/" + queue;
  const http_status_t sent = cupsSendRequest(CUPS_HTTP_DEFAULT, request, resource.c_str(), CUPS_LENGTH_VARIABLE);
  // cupsSendRequest leaves the request with the caller, so it is freed here once its attributes
  // are sent.
  ippDelete(request);
  const bool written = sent == HTTP_STATUS_CONTINUE && send_data();
  // The response ends the request, after a failed write too.
  ipp_t* response = cupsGetResponse(CUPS_HTTP_DEFAULT, resource.c_str());
  int job = 0;
  if (ipp_attribute_t* id = response != nullptr ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr)
    job = ippGetInteger(id, 0);
  ippDelete(response);
  // A job the server created despite a failed write or error status is cancelled, so a truncated
  // document never prints.
  if (written && job > 0 && cupsLastError() <= IPP_STATUS_OK_CONFLICTING) return job;
  if (job > 0) cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
  return 0;
}

// Converts the settings with JobOptionsFromSettings, then submits as below.
SubmittedJob SubmitPrintJob(std::string_view queue, const std::vector<std::string>& files,
                            const PrintSettings& settings, std::string_view title) {
  return SubmitPrintJob(queue, files, JobOptionsFromSettings(settings), title);
}

// The title defaults to the first file's base name. One file goes in a single request; several get
// one job with a document each, and the first failing document cancels the whole job.
// CUPS_FORMAT_AUTO leaves the type to the server.
SubmittedJob SubmitPrintJob(std::string_view queue_name, const std::vector<std::string>& files,
                            const std::vector<JobOption>& job_options, std::string_view title) {
  SubmittedJob result;
  if (files.empty()) {
    result.error = "no document to print";
    return result;
  }
  const std::string queue(queue_name);
  const std::string job_title = title.empty() ? BaseName(files[0]) : std::string(title);
  if (files.size() == 1) {
    // One document: job and document in one request.
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(files[0].c_str(), "rb"));
    if (in == nullptr) {
      result.error = "'" + files[0] + "' not submitted: " + std::strerror(errno);
      return result;
    }
    bool read_error = false;
    const int job = PrintQueueJob(queue, job_title, job_options, CUPS_FORMAT_AUTO, BaseName(files[0]), [&] {
      char buffer[65536];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer, n) != HTTP_STATUS_CONTINUE) return false;
      }
      // Distinguishes an unreadable file from a refusing queue in the error text.
      read_error = std::ferror(in.get()) != 0;
      return !read_error;
    });
    if (job <= 0) {
      result.error = read_error ? "'" + files[0] + "' not submitted: it could not be read"
                                : std::string("the queue refused the job: ") + cupsLastErrorString();
      return result;
    }
    result.job_id = job;
    return result;
  }
  const int job = CreateQueueJob(queue, job_title, job_options);
  if (job <= 0) {
    result.error = std::string("the queue refused the job: ") + cupsLastErrorString();
    return result;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(files[i].c_str(), "rb"));
    const std::string name = BaseName(files[i]);
    // The last-document flag is set only on the final file: for three files it is 0, 0, 1. An
    // unopened file skips the start and the writes but still reaches the finish step below.
    bool ok = in != nullptr && cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, name.c_str(),
                                                 CUPS_FORMAT_AUTO, i + 1 == files.size()) == HTTP_STATUS_CONTINUE;
    char buffer[65536];
    std::size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
      ok = cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer, n) == HTTP_STATUS_CONTINUE;
    }
    // Closes the file before the document is finished.
    in.reset();
    ok = cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) <= IPP_STATUS_OK_CONFLICTING && ok;
    if (!ok) {
      result.error = "'" + files[i] + "' not submitted: " + cupsLastErrorString();
      cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
      return result;
    }
  }
  result.job_id = job;
  return result;
}

// True for any status up to successful-ok-conflicting.
bool CancelPrintJob(std::string_view queue, int job_id) {
  return cupsCancelJob2(CUPS_HTTP_DEFAULT, std::string(queue).c_str(), job_id, 0) <= IPP_STATUS_OK_CONFLICTING;
}

// Keeps only the state and message of the job's status.
JobEnd QueryJob(int job_id) {
  JobStatus status = QueryJobStatus(job_id);
  JobEnd end;
  end.state = status.state;
  end.message = std::move(status.message);
  return end;
}

// Unlisted values, including 0 when no status was obtained, read as "unknown".
const char* JobStateName(int state) {
  switch (state) {
    case IPP_JSTATE_PENDING: return "pending";
    case IPP_JSTATE_HELD: return "held";
    case IPP_JSTATE_PROCESSING: return "processing";
    case IPP_JSTATE_STOPPED: return "stopped";
    case IPP_JSTATE_CANCELED: return "canceled";
    case IPP_JSTATE_ABORTED: return "aborted";
    case IPP_JSTATE_COMPLETED: return "completed";
    default: return "unknown";
  }
}

// The order of checks decides the outcome: an ended job wins over a stopped queue, which wins over
// the cancel flag, which wins over the deadline. A stopped queue is checked at most once a second,
// and only while the job is not processing.
JobWait WaitForJobEnd(int job_id, std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* cancel) {
  JobWait wait;
  const auto start = std::chrono::steady_clock::now();
  auto next_queue_check = start;
  PollBackoff backoff;
  for (;;) {
    const JobStatus status = QueryJobStatus(job_id);
    wait.end.state = status.state;
    wait.end.message = status.message;
    if (wait.end.Ended()) {
      wait.outcome = JobWaitOutcome::kEnded;
      return wait;
    }
    const auto now = std::chrono::steady_clock::now();
    // A job waiting on a stopped queue would wait for an administrator; say
    // so at once instead of running into the deadline.
    if (status.state != IPP_JSTATE_PROCESSING && now >= next_queue_check) {
      next_queue_check = now + std::chrono::seconds(1);
      wait.queue_stopped = StoppedQueueReason(status.queue);
      if (!wait.queue_stopped.empty()) {
        wait.outcome = JobWaitOutcome::kQueueStopped;
        return wait;
      }
    }
    if (cancel != nullptr && cancel->load()) {
      wait.outcome = JobWaitOutcome::kCancelled;
      return wait;
    }
    if (now >= deadline) {
      wait.outcome = JobWaitOutcome::kTimedOut;
      return wait;
    }
    // Sleeping at most the time left keeps the deadline check from being overshot by a long
    // backoff step.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(backoff.Next(), deadline - now));
  }
}

}  // namespace orlix
