// OrlixFeaturesPDE: local presets moved between this user's own configuration
// and the JP module, server presets, and the automation presets file.
#include "host/host.h"
#include "host/printer.h"
#include "customize/customize_pane_controller.h"
#include "panel/orlix_features_pde.h"
#include "panel/ui_panel.h"
#include "panel/panel_state.h"
#include "panel/pde_data.h"
#include "panel/plist_parser.h"
#include "panel/ppd_copy.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/option_tree.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "serverdata/ppd_msg_hdlr.h"
#include "util/log.h"
#include "util/private_folder.h"
#include "util/queue_folders.h"
#include "util/safe_files.h"
#include "util/user_config.h"
#include "util/user_notice.h"

namespace {

// A PC file name may name a folder only when it cannot leave it.
bool UsableFolderName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The JP module's presets: larger files are not ours.
constexpr std::size_t kMaxPresetsBytes = 16u * 1024u * 1024u;

// This user's presets for the queue: "<queue>.presets.xml" in the user's own
// configuration. Preset values may hold stored secrets, and two users share
// a queue, so they are never kept where another account can read or
// replace them. Empty when the queue's name cannot name a file.
std::string UserPresetsFileName(orlix::Host* host) {
  orlix::Printer* printer = host != nullptr ? host->GetPrinter() : nullptr;
  if (printer == nullptr) return {};
  std::string queue = printer->Name();
  queue = queue.substr(0, queue.find('/'));  // "queue/instance" -> "queue"
  const std::string name = queue + ".presets.xml";
  return !queue.empty() && orlix::IsPlainFileName(name) ? name : std::string();
}

}  // namespace

std::string OrlixFeaturesPDE::LocalPresetsFilePath() const {
  const char* pc = model_ ? model_->PCFileName() : nullptr;
  if (!pc || !UsableFolderName(pc)) return {};
  std::string relative = std::string("KAV/JPData/Driver_") + pc + "/Presets/presets.xml";
  if (relative.size() > 63) return {};
  return orlix::JoinFolder(host_->TemporaryFolder(), relative);
}

void OrlixFeaturesPDE::readLocalPresetsDataFromDynamicPPD() {
  std::string path = LocalPresetsFilePath();
  if (path.empty()) return;
  const std::string name = UserPresetsFileName(host_);
  std::string text;
  const orlix::OwnedFileStatus status =
      name.empty() ? orlix::OwnedFileStatus::kMissing : orlix::ReadUserConfigFile(name, kMaxPresetsBytes, &text);
  if (status == orlix::OwnedFileStatus::kMissing) {
    // Older clients stored the presets in the queue's PPD: they are taken
    // from there until this user keeps presets of their own.
    CPPDMsgHdlr handler(orlix::PanelState().destinationPPD, "LocalJPPresets");
    text = handler.GetCStringData();
  } else if (status != orlix::OwnedFileStatus::kOk) {
    orlix::NoticeUser("the local presets were not handed to the job properties: '" +
                      orlix::UserConfigFilePath(name) + "' " + orlix::OwnedFileStatusText(status));
    return;
  }
  // The presets folder lies in this user's private folder; a folder on the
  // way that another account made or opened is never written into.
  const std::string base = host_->TemporaryFolder();
  const std::string relative = path.substr(base.size(), path.rfind('/') - base.size());
  std::string why;
  if (!orlix::MakePrivateSubfolders(base, relative, &why)) {
    orlix::NoticeUser("the local presets were not handed to the job properties: " + why);
    return;
  }
  if (!orlix::WriteFileAtomically(path, text, 0600, &why))
    orlix::NoticeUser("the local presets were not handed to the job properties: " + why);
}

void OrlixFeaturesPDE::writeLocalJPPresetsToDynamicPPD() {
  std::string path = LocalPresetsFilePath();
  if (path.empty()) return;
  std::string text;
  const orlix::OwnedFileStatus status = orlix::ReadOwnedFile(path, kMaxPresetsBytes, &text);
  if (status == orlix::OwnedFileStatus::kMissing) return;
  if (status != orlix::OwnedFileStatus::kOk) {
    orlix::NoticeUser("the local presets were not kept: '" + path + "' " + orlix::OwnedFileStatusText(status));
    return;
  }
  const std::string name = UserPresetsFileName(host_);
  std::string why = "the queue's name cannot name a file";
  if (name.empty() || !orlix::WriteUserConfigFile(name, text, &why))
    orlix::NoticeUser("the local presets were not kept: " + why);
}

void OrlixFeaturesPDE::resetJPServerpresetKeys() {
  if (ui_panel_) ui_panel_->customizePane().resetJPServerpresetKeys();
}

void OrlixFeaturesPDE::loadAutomationFileAndLoadPrintSetting() {
  PlistParser parser;
  if (!parser.isValidAutomationFile(orlix::AutomationFilePath())) return;
  auto preset = parser.currentPreset();
  if (!preset) return;
  const orlix::PlistValue* settings = preset->Find("com.apple.print.preset.settings");
  if (!settings || !settings->AsDictionary() || !model_) return;
  std::map<std::string, std::string> values;
  for (const auto& [key, value] : *settings->AsDictionary()) values[key] = orlix::PlistValueToText(value);
  model_->Tree().SetAllValues(values);
  PPDXControls* controls = model_->GetControls();
  PMPrintSettings hostSettings = host_->GetPrintSettings();
  for (const auto& [key, value] : *settings->AsDictionary()) {
    if (controls)
      if (PPDXJobNote* note = controls->FindJobNote(key.c_str(), true)) note->SetUTF8Notes(values[key]);
    PMPrintSettingsSetValue(hostSettings, key, &value);
  }
  if (data_) data_->RestoreNonPSSettings();
}
