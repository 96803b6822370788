// One command job as the queue's command processor sees it, and its answer.
// The job title names the command (optionally followed by a UUID), the job's
// document is its text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "util/queue_folders.h"

namespace orlix {

// Largest command text the filter reads at all (a job ticket's XML).
inline constexpr std::size_t kMaxCommandTextBytes = 8u * 1024u * 1024u;
// A command text of exactly one NUL byte stands for the empty text (a job
// needs at least one byte).
inline constexpr char kEmptyCommandText[] = {'\0'};

struct CommandRequest {
  std::string_view title;  // the job title
  std::string_view text;   // the job's document
  std::string queue;       // the queue's name (PRINTER)
  std::string user;        // the job's user
  std::string ppd;         // the queue's PPD (PPD), for mapping server defaults
  QueueFolders folders;
  // The job's user may change the queue's data for everyone
  // (IsQueueAdministrator of `user`; filters/queue_data_rights.h).
  bool administrator = false;
  std::string device_uri;  // the queue's device URI (DEVICE_URI)
};

struct CommandOutcome {
  bool accepted = false;
  // The command's job must fail (the filter exits non-zero) rather than
  // complete: set for a ticket that was not written, whose client waits for
  // the job and must not print without it.
  bool fail_job = false;
  // Lines for the filter's standard error, each ending with LF: "PPD:"
  // update messages, then "INFO:"/"ERROR:" lines for the job's log.
  std::string messages;
};

// The command name of a job title: the title without a trailing UUID
// ("Command_KAVPrefs0A1B...-..." gives "Command_KAVPrefs").
std::string_view CommandBaseName(std::string_view title);

}  // namespace orlix
