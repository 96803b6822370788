// OrlixFeaturesPDE: the full job properties with two-way communication:
// the bidi data file and its waits, the two-way error and busy checks, and
// the address of a Bonjour queue.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <optional>

#include "panel/bonjour_module_controller.h"
#include "host/host.h"
#include "panel/orlix_features_pde.h"
#include "panel/panel_state.h"
#include "panel/pde_data.h"
#include "panel/string_tables.h"
#include "panel/ui_panel.h"
#include "ppdx/kav_ppd.h"
#include "serverdata/command_job_seam.h"
#include "serverdata/ppd_file_ptr.h"
#include "serverdata/ppd_msg_hdlr.h"
#include "serverdata/published_server_data.h"
#include "util/log.h"
#include "util/queue_folders.h"

namespace orlix {
namespace {
std::string& ConnectionFolderSetting() {
  static std::string folder;
  return folder;
}
}  // namespace
std::string ConnectionErrorFolder() {
  return ConnectionFolderSetting().empty() ? DriverQueueFolders().cache : ConnectionFolderSetting();
}
void SetConnectionErrorFolder(std::string folder) { ConnectionFolderSetting() = std::move(folder); }
}  // namespace orlix

namespace {

bool FileExists(const std::string& path) { return !path.empty() && ::access(path.c_str(), F_OK) == 0; }

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Now, on the clock the file system stamps files with: a file written after
// this call has a modification time not before it.
timespec FileClockNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

// Whether `path` exists and, with `since`, was written at or after it.
bool WrittenSince(const std::string& path, const std::optional<timespec>& since) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  if (!since) return true;
  const timespec& m = st.st_mtim;
  return m.tv_sec > since->tv_sec || (m.tv_sec == since->tv_sec && m.tv_nsec >= since->tv_nsec);
}

struct AnswerFiles {
  std::string errorFile;     // the connection-error file of the queue
  std::string overrideFile;  // present: wait longer
};

// One wait of the panel on the dialog's thread: pauses, and between them
// asks the view whether the user still waits.
class UserWait {
 public:
  UserWait(orlix::PanelView* view, orlix::LocalizedText what) : view_(view), what_(std::move(what)) {}
  ~UserWait() {
    if (asked_) view_->EndWaiting();
  }
  UserWait(const UserWait&) = delete;
  UserWait& operator=(const UserWait&) = delete;

  // Sleeps `ms`; false once the user ended the wait.
  bool Pause(int ms) {
    if (cancelled_) return false;
    orlix::PanelSleepMs(ms);
    if (view_) {
      asked_ = true;
      cancelled_ = !view_->KeepWaiting(what_);
    }
    return !cancelled_;
  }
  bool cancelled() const { return cancelled_; }

 private:
  orlix::PanelView* view_;
  orlix::LocalizedText what_;
  bool asked_ = false;
  bool cancelled_ = false;
};

orlix::LocalizedText WaitingForServer() {
  return orlix::Localized("BidiStrings", "WAITING_FOR_SERVER", "Waiting for the Orlix controller's answer...");
}

AnswerFiles AnswerFilesOf(const std::string& queueName) {
  // A queue name never names a folder.
  std::string queue = queueName.find('/') == std::string::npos ? queueName : std::string();
  return {orlix::JoinFolder(orlix::ConnectionErrorFolder(), "ConnectionErrorInfoFile" + queue + ".txt"),
          orlix::JoinFolder(orlix::ConnectionErrorFolder(), "kav_timeout_override.txt")};
}

enum class AnswerWait { kFile, kConnectionError, kPublished, kPublishedError, kTimedOut, kCancelled };

// Asks whether the answer was published in the queue's PPD (a desktop that
// does not see the print server's folders learns it only there).
using PublishedProbe = std::function<orlix::PublishedServerData()>;

// Waits until the connection-error file exists or the file at `path` can be
// opened, or `probe` (when given) finds the answer published; with `since`,
// files written before it do not count. While the timeout-override file
// exists the wait is longer; it always ends.
AnswerWait WaitForAnswerFile(const AnswerFiles& files, const std::string& path, const std::optional<timespec>& since,
                             UserWait& wait, const PublishedProbe& probe = {},
                             orlix::PublishedServerData* published = nullptr) {
  const orlix::PanelWaitBounds waits = orlix::PanelWaits();
  int waited = 0;
  while (true) {
    if (WrittenSince(files.errorFile, since)) return AnswerWait::kConnectionError;
    if (WrittenSince(path, since) && std::ifstream(path).good()) return AnswerWait::kFile;
    if (probe) {
      orlix::PublishedServerData answer = probe();
      if (answer.state != orlix::PublishedServerData::State::kPending) {
        const bool data = answer.state == orlix::PublishedServerData::State::kData;
        if (published != nullptr) *published = std::move(answer);
        return data ? AnswerWait::kPublished : AnswerWait::kPublishedError;
      }
    }
    if (!wait.Pause(waits.connectionErrorStepMs)) return AnswerWait::kCancelled;
    waited += waits.connectionErrorStepMs;
    const int limit = FileExists(files.overrideFile) ? waits.connectionErrorOverrideLimitMs : waits.connectionErrorLimitMs;
    if (waited > limit) return AnswerWait::kTimedOut;
  }
}

// `text` with every line (ended by LF, CR LF or a lone CR) ending in LF.
std::string LinesOf(const std::string& text) {
  std::string lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines += line + "\n";
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines += line + "\n";
  return lines;
}

std::string FirstLineOf(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  if (line.size() > 200) line.resize(200);
  return line;
}

}  // namespace

void OrlixFeaturesPDE::fillPDEInstallPath() {
  orlix::PanelProcessState& state = orlix::PanelState();
  state.sessionPDEPath.clear();
  std::string plugin = model_ && model_->PathToPDE() ? model_->PathToPDE() : "";
  std::size_t slash = plugin.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : plugin.substr(0, slash);
  if (!folder.empty() && IsFolder(folder) && folder.size() < 256) {
    state.sessionPDEPath = folder + "/";
  } else {
    // A PPD that names no installed plug-in folder: the folder the queue's
    // command processor writes its per-queue data into.
    std::string bidi = orlix::DriverQueueFolders().bidi;
    if (IsFolder(bidi) && bidi.size() < 256) state.sessionPDEPath = bidi;
  }
}

void OrlixFeaturesPDE::fillBidiFilePaths() {
  orlix::PanelProcessState& state = orlix::PanelState();
  state.bididataFilePath = state.sessionPDEPath + state.sessionQueueName + ".bididata";
  state.bididataFileOPath = state.sessionPDEPath + state.sessionQueueName + ".open";
  state.bonjourIPFilePath = state.sessionPDEPath + state.sessionQueueName + ".bonjour";
}

bool OrlixFeaturesPDE::readBidiData() {
  const orlix::PanelWaitBounds waits = orlix::PanelWaits();
  const orlix::PanelProcessState& state = orlix::PanelState();
  read_wait_cancelled_ = false;
  UserWait wait(view_, WaitingForServer());
  // Marks a wait the user ended, so that the caller stops rather than
  // reports the missing data.
  struct NoteCancel {
    UserWait& wait;
    bool& cancelled;
    ~NoteCancel() { cancelled = wait.cancelled(); }
  } note{wait, read_wait_cancelled_};
  int tests = 0;
  while (!FileExists(state.bididataFilePath)) {
    if (!wait.Pause(waits.bidiFileIntervalMs)) return false;
    if (++tests >= waits.bidiFileTests) return false;
  }
  for (int i = 0; i < waits.markerTests && FileExists(state.bididataFileOPath); ++i)
    if (!wait.Pause(waits.markerIntervalMs)) return false;
  std::ifstream in(state.bididataFilePath, std::ios::binary);
  if (!in) {
    for (int i = 0; i < waits.openRetries; ++i)
      if (!wait.Pause(waits.openRetryIntervalMs)) break;
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fdata_ = LinesOf(text);
  return true;
}

bool OrlixFeaturesPDE::showBiDiError() {
  bool cont = false;
  if (view_) {
    orlix::AlertRequest alert;
    alert.title = orlix::Localized("BidiStrings", "BIDI_SPOOLER_DELAY_S",
                                   "Two-Way Communication with the Orlix controller cannot be established");
    alert.message = orlix::Localized("BidiStrings", "BIDI_SPOOLER_DELAY_L",
                                     "Select Continue to access Orlix options without Two-Way Communication. "
                                     "Select Cancel to exit and try your connection again later.");
    alert.buttons = {orlix::Localized("BidiStrings", "CONTINUE", "Continue"),
                     orlix::Localized("BidiStrings", "CANCEL", "Cancel")};
    cont = view_->RunAlert(alert) == 0;
  }
  busy_continue_ = cont ? 1 : 0;
  return cont;
}

bool OrlixFeaturesPDE::isPrinterBusyWithPrinting() {
  orlix::Printer* printer = host_->GetPrinter();
  int state = orlix::kPrinterIdle;
  if (PMPrinterGetState(printer, &state) != orlix::kHostOk) return false;
  if (state == orlix::kPrinterIdle) return false;
  if (state != orlix::kPrinterProcessing) return true;
  std::string message;
  PMPrinterCopyState(printer, &message);
  if (message.empty()) {
    const orlix::PanelWaitBounds waits = orlix::PanelWaits();
    UserWait wait(view_, orlix::Localized("BidiStrings", "WAITING_FOR_PRINTER", "Waiting for the printer..."));
    for (int i = 0; i < waits.busyPolls; ++i) {
      // Ended by the user: busy, and the user knows it.
      if (!wait.Pause(waits.busyIntervalMs)) return true;
      if (PMPrinterGetState(printer, &state) == orlix::kHostOk && state == orlix::kPrinterIdle) return false;
    }
  }
  busy_continue_ = 2;
  showBiDiError();
  return true;
}

bool OrlixFeaturesPDE::isInvalidPrinterAddress() {
  CPPDMsgHdlr handler(orlix::PanelState().destinationPPD, "InvalidPrinterAddress");
  return handler.GetCStringData() == "yes";
}

bool OrlixFeaturesPDE::WaitForFileToBeCreated(const std::string& queueName, const std::string& path) {
  const AnswerFiles files = AnswerFilesOf(queueName);
  AnswerWait end;
  {
    UserWait wait(view_, WaitingForServer());
    end = WaitForAnswerFile(files, path, std::nullopt, wait);
  }
  // A wait that ran out says so, also after the longer wait of the
  // override; one the user ended does not.
  if (end == AnswerWait::kTimedOut) showBiDiError();
  return end == AnswerWait::kFile && !FileExists(files.errorFile);
}

std::string OrlixFeaturesPDE::serverDataAddress() const {
  std::string address = currentIPAddress();
  if (address.empty() && data_) address = data_->GetTandemPrinterAddress();
  return address;
}

OrlixFeaturesPDE::ServerDataAnswer OrlixFeaturesPDE::RequestServerData() {
  const orlix::PanelProcessState& state = orlix::PanelState();
  const AnswerFiles files = AnswerFilesOf(state.sessionQueueName);
  // Files of an earlier request may still lie there; only what the command
  // processor writes for this one counts.
  const timespec since = FileClockNow();
  published_data_.reset();
  if (!sendUpdateCommandToQCPWithCommand("", "")) {
    orlix::LogLine(orlix::LogLevel::kWarning, "two-way: the request for the print server's data could not be sent");
    return ServerDataAnswer::kNotSent;
  }
  const std::string queue = state.sessionQueueName;
  const std::string id = random_bidi_id_;
  orlix::PublishedServerData published;
  AnswerWait end;
  {
    UserWait wait(view_, WaitingForServer());
    end = WaitForAnswerFile(files, state.bididataFilePath, since, wait,
                            [&queue, &id] { return orlix::ProbePublishedServerData(queue, id); }, &published);
  }
  switch (end) {
    case AnswerWait::kFile:
      return ServerDataAnswer::kData;
    case AnswerWait::kPublished:
      published_data_ = std::move(published.text);
      return ServerDataAnswer::kData;
    case AnswerWait::kPublishedError:
      orlix::LogLine(orlix::LogLevel::kWarning, "two-way: the print server cannot be reached: " + published.text);
      return ServerDataAnswer::kUnreachable;
    case AnswerWait::kCancelled:
      orlix::LogLine(orlix::LogLevel::kInfo, "two-way: the user ended the wait for the print server's data");
      return ServerDataAnswer::kCancelled;
    case AnswerWait::kConnectionError:
      orlix::LogLine(orlix::LogLevel::kWarning,
                     "two-way: the print server cannot be reached: " + FirstLineOf(files.errorFile));
      return ServerDataAnswer::kUnreachable;
    case AnswerWait::kTimedOut:
      break;
  }
  orlix::LogLine(orlix::LogLevel::kWarning, "two-way: the queue did not answer the request for the print server's data");
  return ServerDataAnswer::kNoAnswer;
}

std::string OrlixFeaturesPDE::breakBonjourURLIntoMeaningFullItems(const std::string& url) {
  std::size_t sep = url.find("://");
  if (sep == std::string::npos || sep == 0) return {};
  std::string scheme = url.substr(0, sep);
  std::string service;
  for (const char* type : {"_printer._tcp", "_ipp._tcp", "_ipps._tcp", "_pdl-datastream._tcp"})
    if (url.find(type) != std::string::npos) {
      service = type;
      break;
    }
  std::string first = url;
  if (!service.empty()) {
    std::size_t at = url.find("." + service);
    if (at != std::string::npos) first = url.substr(0, at);
  }
  std::string prefix = scheme + "://";
  if (first.rfind(prefix, 0) == 0) first.erase(0, prefix.size());
  std::string decoded;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (first[i] == '%' && i + 2 < first.size() && HexValue(first[i + 1]) >= 0 && HexValue(first[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(first[i + 1]) * 16 + HexValue(first[i + 2]));
      i += 2;
    } else {
      decoded += first[i];
    }
  }
  return decoded;
}

void OrlixFeaturesPDE::launchFullProperties() {
  if (!ui_panel_ || !data_) return;
  fillPDEInstallPath();
  fillBidiFilePaths();
  orlix::PanelProcessState& state = orlix::PanelState();
  if (address_dialog_ && address_dialog_->isBIDIEnabled() && !address_dialog_->getprinterIPField().empty())
    data_->SetTandemPrinterAddress(address_dialog_->getprinterIPField(), true);
  // With two-way on the queue's command processor fetches the print server's
  // data for this opening; the window opens once it answered.
  bool waitForData = false;
  if (data_->isBIDIEnabled()) {
    random_bidi_id_ = orlix::NewUUIDString();
    if (!serverDataAddress().empty()) {
      switch (RequestServerData()) {
        case ServerDataAnswer::kData:
          break;
        case ServerDataAnswer::kNotSent:
          // Another request may still bring the file.
          waitForData = true;
          break;
        case ServerDataAnswer::kCancelled:
          ui_panel_->DrawUserPane();
          return;
        case ServerDataAnswer::kUnreachable:
        case ServerDataAnswer::kNoAnswer:
          if (!showBiDiError()) {
            ui_panel_->DrawUserPane();
            return;
          }
          ui_panel_->TurnTwoWayOff();
          break;
      }
    }
  }
  if (published_data_) {
    // The queue's answer came through its PPD.
    fdata_ = LinesOf(*published_data_);
    published_data_.reset();
  } else if ((waitForData || FileExists(state.bididataFilePath)) && !readBidiData() && read_wait_cancelled_) {
    // Without two-way nothing is on its way: read what is there, no waiting.
    ui_panel_->DrawUserPane();
    return;
  } else if (!waitForData && !FileExists(state.bididataFilePath)) {
    // No file of this machine's: what the queue last published, if anything.
    orlix::PpdFilePtr ppd = orlix::OpenPpdFile(state.destinationPPD.c_str());
    if (std::string text = orlix::ReadLastPublishedServerData(ppd.get()); !text.empty()) fdata_ = LinesOf(text);
  }
  updatePageSizeAndInputSlot();
  if (fdata_.empty()) {
    ui_panel_->LaunchJobProperties(4);
    return;
  }
  readLocalPresetsDataFromDynamicPPD();
  state.fromUpdateButtonForToner = state.fromUpdateButtonForTray = false;
  state.doNotPollForTrayInfoFile = state.doNotPollForTonerInfoFile = false;
  if (data_->isBIDIEnabled()) {
    std::string field = currentIPAddress();
    if (!state.previousIP.empty() && state.previousIP != field) resetJPServerpresetKeys();
    state.previousIP = field;
  }
  ui_panel_->LaunchJobProperties(1);
}
