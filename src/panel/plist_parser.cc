/*
 * Checks the automation presets file for the marker and keeps its dictionary, path and permission
 * bits. Each currentPreset call then steps "LastUsedPreset" on, rewrites the file and answers the
 * preset of the new name. currentPreset needs an earlier successful isValidAutomationFile: until
 * then path_ is empty and nothing comes back.
 */
#include "panel/plist_parser.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "panel/ppd_copy.h"
#include "util/log.h"
#include "util/safe_files.h"

namespace orlix {
namespace {
// Function-local static: it is set to the default on first use, then replaced for the whole
// process by SetAutomationFilePath.
std::string& AutomationPathSetting() {
  static std::string path = kDefaultAutomationFile;
  return path;
}
}  // namespace

const std::string& AutomationFilePath() { return AutomationPathSetting(); }
void SetAutomationFilePath(std::string path) { AutomationPathSetting() = std::move(path); }

}  // namespace orlix

bool PlistParser::isValidAutomationFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  auto value = orlix::FromPlistXml(buffer.str());
  if (!value || !value->AsDictionary()) return false;
  const orlix::PlistValue* key = value->AsDictionary()->Find("KAVKey");
  if (!key || !key->AsString() || *key->AsString() != orlix::kAutomationMarker) return false;
  // Path and dictionary are stored only once the marker matches, so a rejected file leaves any
  // earlier state as it was.
  path_ = path;
  dictionary_ = *value->AsDictionary();
  // The rewritten file keeps the permissions it was given (say 0664 for the
  // group that prepares the rotation).
  struct stat info {};
  // Only the nine permission bits are kept; when stat fails the rewrite uses 0644.
  mode_ = ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0644;
  return true;
}

std::string PlistParser::NextPresetName(const std::string& last) {
  if (last.empty()) return "Preset 01";
  // Every "Preset " goes: "Preset Preset 05" counts on from 05.
  std::string rest = last;
  // Each erase restarts the search at the same spot, so "Preset 09" leaves "09", which reads as 9
  // and gives "Preset 10". Text with no leading number reads as 0 and gives "Preset 01".
  for (std::size_t at = rest.find("Preset "); at != std::string::npos; at = rest.find("Preset ", at)) rest.erase(at, 7);
  int next = std::atoi(rest.c_str()) + 1;
  char name[32];
  std::snprintf(name, sizeof name, next > 9 ? "Preset %d" : "Preset 0%d", next);
  return name;
}

std::optional<orlix::PlistDictionary> PlistParser::currentPreset() {
  if (path_.empty()) return std::nullopt;
  std::string last;
  if (const orlix::PlistValue* v = dictionary_.Find("LastUsedPreset"); v && v->AsString()) last = *v->AsString();
  std::string name = NextPresetName(last);
  dictionary_.Set("LastUsedPreset", orlix::PlistValue(name));
  // The advanced name stays in memory even when the rewrite fails, so the next call still moves on
  // from it.
  if (!orlix::WriteFileAtomically(path_, orlix::ToPlistXml(orlix::PlistValue(dictionary_)), mode_))
    orlix::LogLine(orlix::LogLevel::kWarning, "the automation presets file could not be rewritten: " + path_);
  const orlix::PlistValue* preset = dictionary_.Find(name);
  if (!preset || !preset->AsDictionary()) return std::nullopt;
  return *preset->AsDictionary();
}
