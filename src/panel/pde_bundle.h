// PDEBundle: the plug-in's installed bundle folder and what it declares.
//
// The bundle is a folder of ours (installed under share/orlixpde/) laid out
// like a plug-in bundle: "Contents/Info.plist" (identifier, version, the PPD
// keys the panel handles, the help book), "Contents/PrinterList.plist" (the
// PC file names the plug-in serves) and the string tables in
// "Contents/Resources/<language>.lproj/<table>.strings".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/program_location.h"

namespace orlix {

// Names the bundle folder instead of the one found beside the program.
inline constexpr char kBundleDirVariable[] = "ORLIXPDE_BUNDLE_DIR";

// The bundle folder every panel uses; defaults to LocatePDEBundle().path.
const std::string& PDEBundlePath();
void SetPDEBundlePath(std::string path);
// The bundle as the program finds it: ORLIXPDE_BUNDLE_DIR, else
// share/orlixpde/OrlixFeatures.plugin beside the program (util/program_location.h).
LocatedFile LocatePDEBundle();

struct PDEBundleInfo {
  std::string identifier;  // "CFBundleIdentifier"
  std::string version;     // "CFBundleVersion"
  std::vector<std::string> ppdKeysSupported;  // "PMPPDKeysSupported"
  std::string helpBookName;                   // "CFBundleHelpBookName"; empty for none
};

class PDEBundle {
 public:
  // Reads "Contents/Info.plist" of `path`; nothing when the folder or the
  // file is missing or the file is no dictionary.
  static std::optional<PDEBundle> Open(const std::string& path);

  const std::string& path() const { return path_; }
  const PDEBundleInfo& info() const { return info_; }
  // "<path>/Contents"
  std::string ContentsPath() const;
  std::string ResourcesPath() const;
  // The PC file names of "Contents/PrinterList.plist" (key "PCFILENAME":
  // an array of names or one name); nothing when the file or key is missing.
  std::optional<std::vector<std::string>> PrinterListPCFileNames() const;

 private:
  std::string path_;
  PDEBundleInfo info_;
};

// "Contents" folder of the bundle with `identifier`, or nothing when the
// installed bundle has another identifier or is missing.
std::optional<std::string> CreatePDEContentsURL(const std::string& identifier);
// The bundle identifier followed by `suffix`.
std::string CreateClientIdentifier(const std::string& suffix);
// The interface file's name.
inline constexpr const char kNIBFileName[] = "PDEProject";
inline std::string CreateNIBFileName() { return kNIBFileName; }

}  // namespace orlix
