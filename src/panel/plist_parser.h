// PlistParser: the automation presets file, which applies one stored preset
// per print dialog in rotation ("Preset 01", "Preset 02", ...).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "host/plist_value.h"

namespace orlix {

// Where the automation file is looked for (default "/PresetsFile.xml").
inline constexpr const char kDefaultAutomationFile[] = "/PresetsFile.xml";
const std::string& AutomationFilePath();
void SetAutomationFilePath(std::string path);

// The marker the file must carry under "KAVKey".
inline constexpr const char kAutomationMarker[] = "ReplayScriptOn_KEY_17051990";

}  // namespace orlix

class PlistParser {
 public:
  // Reads `path`; yes when it is a dictionary whose "KAVKey" is the marker.
  bool isValidAutomationFile(const std::string& path);
  // Advances "LastUsedPreset", writes the file back (every entry, dates
  // included, with the file's permissions) and answers that preset's
  // dictionary; nothing when the entry is missing.
  std::optional<orlix::PlistDictionary> currentPreset();
  // The preset name after `last` ("" gives "Preset 01"): every "Preset "
  // removed, the rest read as a number plus one.
  static std::string NextPresetName(const std::string& last);

 private:
  std::string path_;
  mode_t mode_ = 0644;
  orlix::PlistDictionary dictionary_;
};
