// Files that ship with the programs (the panel's bundle, the JP module) are
// found from the running program's own location, so a build tree, a package
// under /usr and an install under any other prefix all work without a path
// fixed at build time:
//   1. the environment variable named by the caller, when set (tests and
//      unusual layouts); taken as given, even when nothing is there;
//   2. `relative` below the program's folder and each of its parents up to
//      three levels (/usr/bin -> /usr, /usr/lib/cups/filter -> /usr,
//      <build>/tools/orlixpde -> <build>); the first that exists wins.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orlix {

// The folder that holds the running executable (from /proc/self/exe), or
// empty when it cannot be read.
std::string ProgramFolder();

struct LocatedFile {
  std::string path;                   // empty when nothing was found
  std::vector<std::string> searched;  // every place looked at, in order
};

// Finds `relative` (a path below an installation prefix, e.g.
// "share/orlixpde/OrlixFeatures.plugin") as described above. An absolute
// `relative` is only checked as it is.
LocatedFile LocateBesideProgram(const char* environment_variable, std::string_view relative);
// The same with the program's folder given (tests).
LocatedFile LocateBesideFolder(const std::string& program_folder, const char* environment_variable,
                               std::string_view relative);

}  // namespace orlix
