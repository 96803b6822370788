// The two services of the command-job channel that the stores here rely
// on: waiting for a command job to complete (by default isJobComple, through
// libcups), and the path of the PPD its answer lands in (by default the
// destination PPD path, else the dialog's printer's PPD). Tests replace
// them.
#pragma once

#include <string>

namespace orlix {

// True when the job titled `title` was seen to complete.
using CommandJobWait = bool (*)(const char* title);
// The destination PPD path; empty when none is known.
using DestinationPPDSource = std::string (*)();

// Installs a wait / a source; null restores the default.
void SetCommandJobWait(CommandJobWait wait);
void SetDestinationPPDSource(DestinationPPDSource source);

bool WaitForCommandJob(const char* title);
std::string CurrentDestinationPPDPath();

// A new random UUID in upper-case text form.
std::string NewUUIDString();

}  // namespace orlix
