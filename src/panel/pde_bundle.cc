/*
 * Finds the plug-in's bundle folder and reads what its property lists declare. The bundle path is
 * a process-wide setting that is located once, on first use, and can be replaced through
 * SetPDEBundlePath. PDEBundle::Open checks that the path is a folder and parses
 * Contents/Info.plist into PDEBundleInfo. PrinterListPCFileNames reads Contents/PrinterList.plist
 * again on each call. CreatePDEContentsURL opens the bundle at the current setting anew and
 * answers its Contents folder only when the identifier matches.
 */
#include "panel/pde_bundle.h"

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "host/plist_value.h"
#include "util/plugin_identity.h"
#include "util/program_location.h"

// Below an installation prefix; the build links the same place in its
// build folder to the source's bundle.
#ifndef ORLIX_BUNDLE_RELATIVE_PATH
#define ORLIX_BUNDLE_RELATIVE_PATH "share/orlixpde/OrlixFeatures.plugin"
#endif

namespace orlix {
namespace {

// The function-local static is located on the first call only. A SetPDEBundlePath made before any
// read therefore still runs LocatePDEBundle once, and every later change is seen by all callers
// because they share this one string.
std::string& BundlePathSetting() {
  static std::string path = LocatePDEBundle().path;
  return path;
}

std::optional<PlistValue> ReadPlistFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives nothing; a file that opens is read whole, and its parse
  // result is answered as FromPlistXml gives it.
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return FromPlistXml(buffer.str());
}

std::string StringOf(const PlistDictionary& dict, std::string_view key) {
  const PlistValue* v = dict.Find(key);
  // A missing key and a non-string value both give "", so callers cannot tell them apart.
  return v && v->AsString() ? *v->AsString() : std::string();
}

std::vector<std::string> StringsOf(const PlistValue* node) {
  std::vector<std::string> out;
  if (!node) return out;
  // An array keeps only its string items, in order; a lone string becomes a one-name list; any
  // other kind gives an empty list.
  if (const PlistArray* array = node->AsArray()) {
    for (const PlistValue& item : *array)
      if (item.AsString()) out.push_back(*item.AsString());
  } else if (node->AsString()) {
    out.push_back(*node->AsString());
  }
  return out;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a folder counts as a folder.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

LocatedFile LocatePDEBundle() { return LocateBesideProgram(kBundleDirVariable, ORLIX_BUNDLE_RELATIVE_PATH); }

const std::string& PDEBundlePath() { return BundlePathSetting(); }
void SetPDEBundlePath(std::string path) { BundlePathSetting() = std::move(path); }

std::optional<PDEBundle> PDEBundle::Open(const std::string& path) {
  if (path.empty() || !IsFolder(path)) return std::nullopt;
  PDEBundle bundle;
  bundle.path_ = path;
  auto info = ReadPlistFile(bundle.ContentsPath() + "/Info.plist");
  // Keys absent from Info.plist leave their fields empty rather than failing the open.
  if (!info || !info->AsDictionary()) return std::nullopt;
  const PlistDictionary& dict = *info->AsDictionary();
  bundle.info_.identifier = StringOf(dict, "CFBundleIdentifier");
  bundle.info_.version = StringOf(dict, "CFBundleVersion");
  bundle.info_.ppdKeysSupported = StringsOf(dict.Find("PMPPDKeysSupported"));
  bundle.info_.helpBookName = StringOf(dict, "CFBundleHelpBookName");
  return bundle;
}

std::string PDEBundle::ContentsPath() const { return path_ + "/Contents"; }
std::string PDEBundle::ResourcesPath() const { return path_ + "/Contents/Resources"; }

std::optional<std::vector<std::string>> PDEBundle::PrinterListPCFileNames() const {
  auto list = ReadPlistFile(ContentsPath() + "/PrinterList.plist");
  if (!list || !list->AsDictionary()) return std::nullopt;
  const PlistValue* names = list->AsDictionary()->Find("PCFILENAME");
  // A key that is present but neither an array nor a string gives an empty list, not nothing.
  if (!names) return std::nullopt;
  return StringsOf(names);
}

std::optional<std::string> CreatePDEContentsURL(const std::string& identifier) {
  auto bundle = PDEBundle::Open(PDEBundlePath());
  // The identifier comparison is exact; an empty setting or a missing folder already fails inside
  // Open.
  if (!bundle || bundle->info().identifier != identifier) return std::nullopt;
  return bundle->ContentsPath();
}

// For example, the suffix ".panel" gives the plug-in's identifier with ".panel" appended.
std::string CreateClientIdentifier(const std::string& suffix) { return kPluginBundleIdentifier + suffix; }

}  // namespace orlix
