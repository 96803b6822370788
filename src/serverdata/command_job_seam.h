// The two services of the command-job channel that the stores here rely
// on: waiting for a command job to end (by default WaitForCommandJobEnd,
// through libcups), and the path of the PPD its answer lands in (by default the
// destination PPD path, else the dialog's printer's PPD). Tests replace
// them.
#pragma once

#include <string>

#include "serverdata/job_completion.h"

namespace orlix {

// How the wait for the job titled `title` ended.
using CommandJobWait = CommandJobEnd (*)(const char* title);
// The destination PPD path; empty when none is known.
using DestinationPPDSource = std::string (*)();

// Installs a wait / a source; null restores the default.
void SetCommandJobWait(CommandJobWait wait);
void SetDestinationPPDSource(DestinationPPDSource source);

CommandJobEnd WaitForCommandJob(const char* title);
std::string CurrentDestinationPPDPath();

// A new random UUID in upper-case text form.
std::string NewUUIDString();

}  // namespace orlix
