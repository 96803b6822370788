// The panel's private copy of the queue's PPD, which the queue's command
// processor is pointed at by the update commands.
#pragma once

#include <string>

class KAVPPD;

namespace orlix {

// Copies `from` to `to` with our own code: read, write a temporary file
// beside `to` (exclusive creation, no links followed), rename over `to`.
// False, and `to` untouched, when any step fails.
bool CopyFileAtomically(const std::string& from, const std::string& to);

// Creates `folder` and its missing parents (mode 0700 for new ones).
bool MakeFolders(const std::string& folder);

// Makes the copy for `model` and answers its path: on minor release 7 or
// later "kavcopy.ppd" in `temporaryFolder` (the PPD's own path when no copy
// path results); on 6 and before, the PPD's name in `temporaryFolder`. A
// PPD name without ".ppd" gives the name + ".ppd" there. Empty for a model
// without a file.
std::string MakePrivatePPDCopy(KAVPPD* model, int minorRelease, const std::string& temporaryFolder);

}  // namespace orlix
