#include "host/cups/cups_print_job.h"

#include <cups/cups.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "host/plist_value.h"

namespace orlix {

namespace {

struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<JobOption> JobOptionsFromSettings(const PrintSettings& settings) {
  std::vector<JobOption> options;
  const std::optional<PlistDictionary> all = settings.CopyAsDictionary();
  if (!all) return options;
  for (const auto& [key, value] : *all) {
    std::string name = !key.empty() && key[0] == '*' ? key.substr(1) : key;
    if (name.empty() || name.find_first_of(" \t\r\n=\"'\\") != std::string::npos) continue;
    if (value.is_array() || value.is_dictionary() || value.is_data()) continue;
    std::string text = PlistValueToText(value);
    if (text.find_first_of("\r\n") != std::string::npos) continue;
    options.emplace_back(std::move(name), std::move(text));
  }
  return options;
}

SubmittedJob SubmitPrintJob(std::string_view queue, const std::vector<std::string>& files,
                            const PrintSettings& settings, std::string_view title) {
  return SubmitPrintJob(queue, files, JobOptionsFromSettings(settings), title);
}

SubmittedJob SubmitPrintJob(std::string_view queue_name, const std::vector<std::string>& files,
                            const std::vector<JobOption>& job_options, std::string_view title) {
  SubmittedJob result;
  if (files.empty()) {
    result.error = "no document to print";
    return result;
  }
  const std::string queue(queue_name);
  const std::string job_title = title.empty() ? BaseName(files[0]) : std::string(title);
  int count = 0;
  cups_option_t* options = nullptr;
  for (const auto& [name, value] : job_options) count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), job_title.c_str(), count, options);
  cupsFreeOptions(count, options);
  if (job <= 0) {
    result.error = std::string("the queue refused the job: ") + cupsLastErrorString();
    return result;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(files[i].c_str(), "rb"));
    const std::string name = BaseName(files[i]);
    bool ok = in != nullptr && cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, name.c_str(),
                                                 CUPS_FORMAT_AUTO, i + 1 == files.size()) == HTTP_STATUS_CONTINUE;
    char buffer[65536];
    std::size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
      ok = cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer, n) == HTTP_STATUS_CONTINUE;
    }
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

bool CancelPrintJob(std::string_view queue, int job_id) {
  return cupsCancelJob2(CUPS_HTTP_DEFAULT, std::string(queue).c_str(), job_id, 0) <= IPP_STATUS_OK_CONFLICTING;
}

JobEnd QueryJob(int job_id) {
  JobEnd end;
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[256];
  std::snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", job_id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  static const char* const kWanted[] = {"job-state", "job-state-message", "job-printer-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kWanted);
  IppPtr response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
  if (!response) return end;
  if (ipp_attribute_t* a = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM)) end.state = ippGetInteger(a, 0);
  for (const char* name : {"job-printer-state-message", "job-state-message"}) {
    ipp_attribute_t* a = ippFindAttribute(response.get(), name, IPP_TAG_TEXT);
    const char* text = a != nullptr ? ippGetString(a, 0, nullptr) : nullptr;
    if (text != nullptr && *text != '\0') {
      end.message = text;
      break;
    }
  }
  return end;
}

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

JobWait WaitForJobEnd(int job_id, std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* cancel) {
  JobWait wait;
  wait.end = QueryJob(job_id);
  while (!wait.end.Ended()) {
    if (cancel != nullptr && cancel->load()) {
      wait.outcome = JobWaitOutcome::kCancelled;
      return wait;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      wait.outcome = JobWaitOutcome::kTimedOut;
      return wait;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    wait.end = QueryJob(job_id);
  }
  wait.outcome = JobWaitOutcome::kEnded;
  return wait;
}

}  // namespace orlix
