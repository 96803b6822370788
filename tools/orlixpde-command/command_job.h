// What both command programs take from the scheduler: argv
// job-id user title copies options [file], the command's text from the file
// or standard input, the queue's environment (PRINTER, PPD, DEVICE_URI); and
// how they give their answer back (standard error, exit status).
#pragma once

#include <string>

#include "filters/command_request.h"

namespace orlix {

// The scheduler's argument count for a filter: with or without the file.
bool IsFilterArgumentCount(int argc);

struct CommandJob {
  std::string text;        // the command's text as read
  CommandRequest request;  // its title and text point into argv and `text`

  CommandJob() = default;
  CommandJob(const CommandJob&) = delete;
  CommandJob& operator=(const CommandJob&) = delete;
};

// Fills `job` (the administrator flag is left false). False, after the
// "ERROR:" line on standard error, when the arguments or the file are
// unusable: the job then completes with that line in its log.
bool ReadCommandJob(int argc, char** argv, CommandJob* job);

// Writes the answer's messages to standard error and returns the filter's
// exit status: non-zero only when the outcome fails the job.
int FinishCommandJob(const CommandOutcome& outcome);

// Ends the job as failed after an "ERROR:" line already written: gives the
// scheduler time to read the line first, then returns the exit status.
int FailCommandJob();

}  // namespace orlix
