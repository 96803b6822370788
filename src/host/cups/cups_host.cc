/*
 * Backs the host with a CUPS queue reached through libcups. CupsPrinter asks the server with a
 * Get-Printer-Attributes request on most calls, keeps the device URI and make and model for two
 * seconds, and holds one local PPD file that later fetches replace. SendCommand queues a command
 * job and notes its id under its title; WaitForCommand finds that id again and polls the job.
 * PersistentPrintSettings reads a plist once at construction and writes it back only when changed.
 * CupsHost installs three process-wide hooks in its constructor and removes them in its
 * destructor, before the final save.
 */
#include "host/cups/cups_host.h"

#include <cups/cups.h>
#include <cups/ppd.h>

// libcups 2.4 marks its PPD API deprecated; the queue's PPD is what the driver
// reads, so it stays in use.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/cups/cups_print_job.h"
#include "util/safe_files.h"
#include "serverdata/command_job_seam.h"
#include "serverdata/job_completion.h"
#include "serverdata/published_server_data.h"
#include "util/log.h"
#include "util/plugin_identity.h"
#include "util/queue_folders.h"
#include "util/user_notice.h"

namespace orlix {

namespace {

// Lets std::unique_ptr free IPP responses with ippDelete on every return path.
struct IppDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

struct PpdDeleter {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};

// HTTP_URI_CODING_ALL escapes the queue name in the path, so a name with spaces still gives a
// valid URI; the port is whatever ippPort reports for this client.
std::string LocalPrinterUri(const std::string& name) {
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   name.c_str());
  return uri;
}

// cupsDoRequest consumes the request, so only the response is owned here. Null means no answer or
// an IPP status worse than successful-ok-conflicting; callers treat both as "unknown".
IppPtr PrinterAttributes(const std::string& name, const std::vector<const char*>& attributes) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, LocalPrinterUri(name).c_str());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(attributes.size()), nullptr, attributes.data());
  IppPtr response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
  if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return nullptr;
  return response;
}

// The PPD a completed command job's answer landed in: the one the wait
// found, else the dialog's printer's.
std::string CupsDestinationPPD() {
  // The PPD path recorded by the last command-job wait wins; the current printer's PPD is only the
  // fallback, and an empty string means neither is known.
  std::string path = DestinationPPDPath();
  if (!path.empty()) return path;
  Printer* printer = CurrentHost().GetPrinter();
  return printer != nullptr ? printer->PPDPath().value_or("") : std::string();
}

// The answer to the request for server data this process sent last.
PublishedServerData CupsPublishedServerData(const std::string& queue, std::string_view id) {
  // Reads the answer for the job id noted under the title "Command_UpdateCommands", which
  // SendCommand records through NoteCommandJob.
  return ProbePrintSystemForServerData(queue, NotedCommandJob("Command_UpdateCommands"), id);
}

// Only absolute paths count. With XDG_CONFIG_HOME unset and HOME=/home/u the result is
// "/home/u/.config"; with neither usable, the password entry's home is tried, and the result is
// empty when that is not absolute either.
std::string ConfigFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* entry = getpwuid(getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.config";
}

}  // namespace

// ---- CupsPrinter ----

CupsPrinter::CupsPrinter(std::string name) : name_(std::move(name)) {}

// Removes the PPD file the last fetch left, so a host does not leave its copies behind.
CupsPrinter::~CupsPrinter() {
  if (!ppd_path_.empty()) ::unlink(ppd_path_.c_str());
}

namespace {

// IPP_TAG_ZERO accepts any value tag; only the first value is read, and an attribute that is
// missing or has no string form gives nullopt.
std::optional<std::string> TextOf(ipp_t* response, const char* name) {
  ipp_attribute_t* attr = ippFindAttribute(response, name, IPP_TAG_ZERO);
  const char* value = attr != nullptr ? ippGetString(attr, 0, nullptr) : nullptr;
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// How long the device URI and the make and model are taken as known: long
// enough for one panel's creation, short enough that a dialog opened later
// sees a queue an administrator changed.
constexpr std::chrono::seconds kDescriptionLifetime{2};

}  // namespace

// Not cached: one request per call.
std::optional<std::string> CupsPrinter::TextAttribute(const char* name) const {
  IppPtr response = PrinterAttributes(name_, {name});
  if (!response) return std::nullopt;
  return TextOf(response.get(), name);
}

// Two calls at 0 s and 1.5 s share one request; a call at 2.1 s asks again. A failed request
// clears the cache and returns an empty static Description, so both accessors yield nullopt and
// the next call retries.
const CupsPrinter::Description& CupsPrinter::Describe() const {
  const auto now = std::chrono::steady_clock::now();
  if (description_ && now - described_at_ < kDescriptionLifetime) return *description_;
  IppPtr response = PrinterAttributes(name_, {"device-uri", "printer-make-and-model"});
  Description description;
  if (response) {
    description.device_uri = TextOf(response.get(), "device-uri");
    description.make_and_model = TextOf(response.get(), "printer-make-and-model");
    description_ = std::move(description);
    described_at_ = now;
    return *description_;
  }
  // Not kept: the next question asks again.
  description_.reset();
  static const Description kUnknown;
  return kUnknown;
}

// Any successful answer counts, whatever the printer-name value is.
bool CupsPrinter::Exists() const { return PrinterAttributes(name_, {"printer-name"}) != nullptr; }

std::optional<std::string> CupsPrinter::DeviceURI() const { return Describe().device_uri; }

std::optional<std::string> CupsPrinter::MakeAndModel() const { return Describe().make_and_model; }

// Passing the last fetch's time lets the server answer NOT_MODIFIED, which keeps the current copy.
// Time 0 on the first fetch forces a download. A new file replaces the old one, which is unlinked
// unless the path is the same. Any other failure gives nullopt even when an older copy exists.
std::optional<std::string> CupsPrinter::PPDPath() const {
  // Always into a new file: given the copy it made before, cupsGetPPD3 was
  // seen to truncate that copy and write nothing. The first copy is kept
  // until the server has a newer PPD.
  char buffer[1024] = "";
  time_t time = ppd_path_.empty() ? 0 : ppd_time_;
  const http_status_t status = cupsGetPPD3(CUPS_HTTP_DEFAULT, name_.c_str(), &time, buffer, sizeof buffer);
  if (status == HTTP_STATUS_OK && buffer[0] != '\0') {
    if (!ppd_path_.empty() && ppd_path_ != buffer) ::unlink(ppd_path_.c_str());
    ppd_path_ = buffer;
    ppd_time_ = time;
  } else if (status != HTTP_STATUS_NOT_MODIFIED || ppd_path_.empty()) {
    return std::nullopt;
  }
  return ppd_path_;
}

namespace {

// An unreadable file reads as empty, which compares unequal to any non-empty copy.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Time 0 forces a full download. The old copy is read for the comparison before it is unlinked;
// swapping those steps would compare against a deleted file.
bool CupsPrinter::RefetchPPD() {
  char buffer[1024] = "";
  time_t time = 0;
  if (cupsGetPPD3(CUPS_HTTP_DEFAULT, name_.c_str(), &time, buffer, sizeof buffer) != HTTP_STATUS_OK ||
      buffer[0] == '\0')
    return false;
  const bool changed = ppd_path_.empty() || FileBytes(ppd_path_) != FileBytes(buffer);
  if (!ppd_path_.empty() && ppd_path_ != buffer) ::unlink(ppd_path_.c_str());
  ppd_path_ = buffer;
  ppd_time_ = time;
  return changed;
}

// At most four calls of open: one at once, then up to three refetches after waits of 0, 100 and
// 200 ms. A refetch that fails or returns identical bytes ends the retries, since the PPD is then
// taken as final.
bool RetryWhilePPDChanges(Printer* printer, const std::function<bool()>& open) {
  if (open()) return true;
  auto* queue = dynamic_cast<CupsPrinter*>(printer);
  for (int attempt = 0; queue != nullptr && attempt < 3; ++attempt) {
    // The first fetch at once; later ones give the scheduler time to finish.
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
    if (!queue->RefetchPPD()) return false;
    if (open()) return true;
  }
  return false;
}

// An unreachable queue or missing attribute reads as stopped.
int CupsPrinter::State() const {
  IppPtr response = PrinterAttributes(name_, {"printer-state"});
  ipp_attribute_t* attr = response ? ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM) : nullptr;
  if (attr == nullptr) return kPrinterStopped;
  return ippGetInteger(attr, 0);
}

std::string CupsPrinter::StateMessage() const { return TextAttribute("printer-state-message").value_or(""); }

// The Custom entry is skipped. The display name is the PageSize choice's text when it has one,
// else the PPD size name; width and height are the PPD's values in points.
std::vector<Paper> CupsPrinter::PaperList() const {
  std::vector<Paper> papers;
  const std::optional<std::string> path = PPDPath();
  if (!path) return papers;
  std::unique_ptr<ppd_file_t, PpdDeleter> ppd(ppdOpenFile(path->c_str()));
  if (!ppd) return papers;
  for (int i = 0; i < ppd->num_sizes; ++i) {
    const ppd_size_t& size = ppd->sizes[i];
    if (std::strcmp(size.name, "Custom") == 0) continue;
    Paper paper;
    paper.ppd_name = size.name;
    ppd_choice_t* choice = ppdFindChoice(ppdFindOption(ppd.get(), "PageSize"), size.name);
    paper.name = choice != nullptr && choice->text[0] != '\0' ? choice->text : size.name;
    paper.width = size.width;
    paper.height = size.length;
    papers.push_back(std::move(paper));
  }
  return papers;
}

// No job options; the text is written inside the request through the PrintQueueJob callback. The
// id is recorded both in last_job_id_ and under the title for WaitForCommand.
int CupsPrinter::SendCommand(std::string_view text, std::string_view job_title) {
  const std::string title(job_title);
  // A job needs at least one byte; a lone NUL stands for the empty text.
  static constexpr char kEmpty[] = {'\0'};
  const std::string_view data = text.empty() ? std::string_view(kEmpty, 1) : text;
  // Job and text in one request.
  const int job = PrintQueueJob(name_, title, {}, CUPS_FORMAT_COMMAND, "command", [&] {
    return cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.data(), data.size()) == HTTP_STATUS_CONTINUE;
  });
  if (job <= 0) {
    LogLine(LogLevel::kError, "command job '" + title + "' failed: " + cupsLastErrorString());
    return kHostFailed;
  }
  last_job_id_ = job;
  NoteCommandJob(title, job);
  return kHostOk;
}

// Returns empty on success, else the reason. Success is a completed job, or, when done_message is
// given, a job not yet ended whose message starts with it. Stopped, cancelled or aborted jobs
// fail, as does a stopped queue, which is checked at most once a second while the job is not
// processing. The timeout message adds the last libcups error when no job state was obtained.
std::string CupsPrinter::WaitForCommand(std::string_view job_title, std::chrono::milliseconds limit,
                                        std::string_view done_message) {
  const std::string title(job_title);
  const int job = NotedCommandJob(title);
  if (job <= 0) return "the command job '" + title + "' was not queued";
  const auto start = std::chrono::steady_clock::now();
  auto next_queue_check = start;
  PollBackoff backoff;
  std::string why;
  for (;;) {
    const JobStatus status = QueryJobStatus(job);
    if (status.state == IPP_JSTATE_COMPLETED) return {};
    if (!done_message.empty() && status.state < IPP_JSTATE_STOPPED && status.message.starts_with(done_message)) {
      return {};
    }
    if (status.state >= IPP_JSTATE_STOPPED) {
      // States at or above STOPPED that are neither STOPPED nor CANCELED are reported as aborted.
      const char* name = status.state == IPP_JSTATE_STOPPED    ? "stopped"
                         : status.state == IPP_JSTATE_CANCELED ? "was cancelled"
                                                               : "was aborted";
      why = "command job " + name_ + "-" + std::to_string(job) + " " + name +
            (status.message.empty() ? std::string() : ": " + status.message);
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (status.state != IPP_JSTATE_PROCESSING && now >= next_queue_check) {
      next_queue_check = now + std::chrono::seconds(1);
      why = StoppedQueueReason(status.queue.empty() ? name_ : status.queue);
      if (!why.empty()) break;
    }
    if (now - start >= limit) {
      why = "command job " + name_ + "-" + std::to_string(job) + " did not end in " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " s" +
            (status.state == 0 ? std::string(": ") + cupsLastErrorString() : std::string());
      break;
    }
    std::this_thread::sleep_for(backoff.Next());
  }
  // Given up: the job must not run later on its own.
  cupsCancelJob2(CUPS_HTTP_DEFAULT, name_.c_str(), job, 0);
  LogLine(LogLevel::kWarning, why);
  return why;
}

// ---- PersistentPrintSettings ----

std::string PrintSettingsPath(std::string_view queue) {
  // The queue "Office" maps to "<config>/orlixpde/Office.plist". A name that IsPlainFileName
  // rejects, such as one with a slash, gives an empty path, which keeps settings in memory only.
  const std::string name = std::string(queue) + ".plist";
  if (!IsPlainFileName(name)) return {};
  const std::string folder = ConfigFolder();
  if (folder.empty()) return {};
  return folder + "/orlixpde/" + name;
}

// O_NOFOLLOW refuses a symbolic link as the file itself. Reading stops once 16 MiB are held,
// checked after each 64 KiB chunk. A missing file silently leaves the settings empty; only
// unparsable content logs a warning.
PersistentPrintSettings::PersistentPrintSettings(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  std::string xml;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && xml.size() < 16u * 1024u * 1024u) xml.append(buffer, n);
  ::close(fd);
  if (!memory_.LoadXml(xml)) LogLine(LogLevel::kWarning, "print settings '" + path_ + "' unreadable; starting afresh");
}

// Marked dirty even when the value is unchanged, so the next Save writes.
int PersistentPrintSettings::SetValue(std::string_view key, PlistValue value) {
  dirty_ = true;
  return memory_.SetValue(key, std::move(value));
}

int PersistentPrintSettings::RemoveValue(std::string_view key) {
  dirty_ = true;
  return memory_.RemoveValue(key);
}

// The folder and its parent come from the path; mkdir errors such as EEXIST are ignored and the
// atomic replace reports what matters. The ticket key is removed from a copy, so the in-memory
// settings keep it for the current job. On failure dirty_ stays set, so a later Save retries.
bool PersistentPrintSettings::Save() {
  if (path_.empty() || !dirty_) return true;
  const std::size_t slash = path_.rfind('/');
  const std::string folder = path_.substr(0, slash);
  const std::string parent = folder.substr(0, folder.rfind('/'));
  ::mkdir(parent.c_str(), 0700);
  ::mkdir(folder.c_str(), 0700);
  MemoryPrintSettings stored = memory_;
  stored.RemoveValue(CreatePostscriptDataFileKey());  // one job's ticket
  std::string error;
  if (!ReplaceFileAtomically(folder, path_.substr(slash + 1), stored.ToXml(), 0600, &error)) {
    // The user's choices are lost for the next print: say so, once per cause.
    if (error != reported_error_) NoticeUser("your print settings were not saved: " + error);
    reported_error_ = error;
    return false;
  }
  reported_error_.clear();
  dirty_ = false;
  return true;
}

// ---- CupsHost ----

CupsHost::CupsHost(std::string queue)
    : printer_(queue), session_(&printer_), settings_(PrintSettingsPath(queue)) {
  // The identity callers see until SetApplicationIdentity replaces it.
  identity_.process_name = "orlixpde";
  // The stores that write through command jobs wait on the real print system.
  SetCommandJobWait(WaitForCommandJobEnd);
  // Command-job answers are read from the PPD the wait found, falling back to the current
  // printer's.
  SetDestinationPPDSource(CupsDestinationPPD);
  SetPublishedServerDataProbe(CupsPublishedServerData);
}

// The hooks are cleared first so no global keeps pointing at functions tied to this host after it
// is gone; then the settings are written.
CupsHost::~CupsHost() {
  SetCommandJobWait(nullptr);
  SetDestinationPPDSource(nullptr);
  SetPublishedServerDataProbe(nullptr);
  settings_.Save();
}

// A handed folder always wins. The own folder is made lazily once; when making it fails, the path
// stays empty and the next call tries again.
std::string CupsHost::TemporaryFolder() const {
  if (!handed_folder_.empty()) return handed_folder_;
  if (own_folder_.path().empty()) {
    std::string why;
    own_folder_ = OwnedPrivateFolder::Make("orlixpde-", &why);
    if (own_folder_.path().empty()) LogLine(LogLevel::kError, why);
  }
  return own_folder_.path();
}

std::string CupsHost::CacheFolder() const { return DriverQueueFolders().tickets; }

}  // namespace orlix
