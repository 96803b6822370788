// OrlixFeaturesPDE: the full job properties with two-way communication:
// the bidi data file and its waits, the two-way error and busy checks, and
// the address of a Bonjour queue.
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cctype>
#include <fstream>

#include "panel/bonjour_module_controller.h"
#include "panel/host/host.h"
#include "panel/orlix_features_pde.h"
#include "panel/panel_state.h"
#include "panel/pde_data.h"
#include "panel/string_tables.h"
#include "panel/ui_panel.h"
#include "ppdx/kav_ppd.h"
#include "serverdata/ppd_msg_hdlr.h"

namespace orlix {
namespace {
std::string& ConnectionFolderSetting() {
  static std::string folder = kDefaultConnectionErrorFolder;
  return folder;
}
}  // namespace
const std::string& ConnectionErrorFolder() { return ConnectionFolderSetting(); }
void SetConnectionErrorFolder(std::string folder) { ConnectionFolderSetting() = std::move(folder); }
}  // namespace orlix

namespace {

bool FileExists(const std::string& path) { return !path.empty() && ::access(path.c_str(), F_OK) == 0; }

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string NewUUIDText() {
  uuid_t id;
  uuid_generate(id);
  char text[37];
  uuid_unparse_upper(id, text);
  return text;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void OrlixFeaturesPDE::fillPDEInstallPath() {
  orlix::PanelProcessState& state = orlix::PanelState();
  state.sessionPDEPath.clear();
  std::string plugin = model_ && model_->PathToPDE() ? model_->PathToPDE() : "";
  std::size_t slash = plugin.rfind('/');
  if (slash == std::string::npos) return;
  std::string folder = plugin.substr(0, slash);
  if (!folder.empty() && IsFolder(folder) && folder.size() < 256) state.sessionPDEPath = folder + "/";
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
  int tests = 0;
  while (!FileExists(state.bididataFilePath)) {
    orlix::PanelSleepMs(waits.bidiFileIntervalMs);
    if (++tests >= waits.bidiFileTests) return false;
  }
  for (int i = 0; i < waits.markerTests && FileExists(state.bididataFileOPath); ++i)
    orlix::PanelSleepMs(waits.markerIntervalMs);
  std::ifstream in(state.bididataFilePath, std::ios::binary);
  if (!in) {
    for (int i = 0; i < waits.openRetries; ++i) orlix::PanelSleepMs(waits.openRetryIntervalMs);
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fdata_.clear();
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      fdata_ += line + "\n";
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) fdata_ += line + "\n";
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
    for (int i = 0; i < waits.busyPolls; ++i) {
      orlix::PanelSleepMs(waits.busyIntervalMs);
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
  // A queue name never names a folder.
  std::string queue = queueName.find('/') == std::string::npos ? queueName : std::string();
  std::string errorFile = orlix::JoinFolder(orlix::ConnectionErrorFolder(), "ConnectionErrorInfoFile" + queue + ".txt");
  std::string overrideFile = orlix::JoinFolder(orlix::ConnectionErrorFolder(), "kav_timeout_override.txt");
  const orlix::PanelWaitBounds waits = orlix::PanelWaits();
  int waited = 0;
  bool timedOut = false;
  while (true) {
    if (FileExists(errorFile)) break;
    if (std::ifstream(path).good()) break;
    if (FileExists(overrideFile)) {
      // No time limit, but no busy loop either.
      orlix::PanelSleepMs(waits.connectionErrorStepMs);
      continue;
    }
    orlix::PanelSleepMs(waits.connectionErrorStepMs);
    waited += waits.connectionErrorStepMs;
    if (waited > waits.connectionErrorLimitMs) {
      timedOut = true;
      break;
    }
  }
  if (timedOut && !FileExists(overrideFile)) showBiDiError();
  return !FileExists(errorFile) && !timedOut;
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
  readBidiData();
  updatePageSizeAndInputSlot();
  if (fdata_.empty()) {
    ui_panel_->LaunchJobProperties(4);
    return;
  }
  if (address_dialog_ && address_dialog_->isBIDIEnabled() && !address_dialog_->getprinterIPField().empty())
    data_->SetTandemPrinterAddress(address_dialog_->getprinterIPField(), true);
  readLocalPresetsDataFromDynamicPPD();
  orlix::PanelProcessState& state = orlix::PanelState();
  state.fromUpdateButtonForToner = state.fromUpdateButtonForTray = false;
  state.doNotPollForTrayInfoFile = state.doNotPollForTonerInfoFile = false;
  if (data_->isBIDIEnabled()) {
    random_bidi_id_ = NewUUIDText();
    std::string field = currentIPAddress();
    if (!state.previousIP.empty() && state.previousIP != field) resetJPServerpresetKeys();
    state.previousIP = field;
  }
  ui_panel_->LaunchJobProperties(1);
}
