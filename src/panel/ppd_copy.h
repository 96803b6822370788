// The panel's private copy of the queue's PPD, which the queue's command
// processor is pointed at by the update commands.
#pragma once

#include <string>
#include <vector>

class KAVPPD;

namespace orlix {

// Copies `from` to `to` with our own code: read, write a temporary file
// beside `to` (exclusive creation, no links followed), rename over `to`;
// not waited onto the disk (`to` is a scratch copy in a private temporary
// folder). False, and `to` untouched, when any step fails.
bool CopyFileAtomically(const std::string& from, const std::string& to);

// Makes the copy for `model` (mode 0600) and answers its path: on minor
// release 7 or later "kavcopy.ppd" in `temporaryFolder` (the PPD's own path
// when no copy results); on 6 and before, the PPD's name in
// `temporaryFolder`. A PPD name without ".ppd" gives the name + ".ppd"
// there. `temporaryFolder` must be private to this user (IsPrivateFolder):
// otherwise the user is told, nothing is written and the answer is the
// PPD's own path (empty before release 7). Empty for a model without a file.
std::string MakePrivatePPDCopy(KAVPPD* model, int minorRelease, const std::string& temporaryFolder);

// A PPD copy that is there now, for a reader that comes later (the
// job-properties window): `copyPath` when it names a regular file; else a
// fresh "kavcopy.ppd" in `temporaryFolder` (private to this user) from the
// first of `sources` that can be read; else, with no private folder, the
// first source that is a regular file. Empty when there is none.
std::string PPDCopyThatExists(const std::string& copyPath, const std::vector<std::string>& sources,
                              const std::string& temporaryFolder);

}  // namespace orlix
