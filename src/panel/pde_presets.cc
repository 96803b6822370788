// OrlixFeaturesPDE: local presets moved between the queue's PPD and the JP
// module, server presets, and the automation presets file.
#include "host/host.h"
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
#include "util/safe_files.h"
#include "util/user_notice.h"

namespace {

// A PC file name may name a folder only when it cannot leave it.
bool UsableFolderName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The JP module's presets: larger files are not ours.
constexpr std::size_t kMaxPresetsBytes = 16u * 1024u * 1024u;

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
  CPPDMsgHdlr handler(orlix::PanelState().destinationPPD, "LocalJPPresets");
  std::string text = handler.GetCStringData();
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
  if (!sendCommand(text, "Command_PRINTERLOCALPRESETS"))
    orlix::NoticeUser("the local presets were not kept: the printer's queue did not take them");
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
