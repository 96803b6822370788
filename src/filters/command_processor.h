// The queue's command processor: answers the command jobs the panel sends to
// its queue. The job title names the command (optionally followed by a UUID),
// the job's document is its text. Answers are "PPD:" update messages (the
// print system stores them as attributes of the queue's PPD), files in the
// driver's folders, and log lines.
//
// Everything here is toolkit-free and never throws; the CUPS filter program
// (tools/orlixpde-command) only gathers the inputs and writes `messages` on
// its standard error.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "util/queue_folders.h"

namespace orlix {

// Largest command text the filter reads at all (a job ticket's XML).
inline constexpr std::size_t kMaxCommandTextBytes = 8u * 1024u * 1024u;
// Largest text stored as a PPD section (preferences, job-note record, presets).
inline constexpr std::size_t kMaxSectionTextBytes = 256u * 1024u;
// Largest path or short argument.
inline constexpr std::size_t kMaxCommandPathBytes = 1024;
inline constexpr std::size_t kMaxUpdateCommandBytes = 64u * 1024u;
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

// Answers one command job.
CommandOutcome ProcessCommand(const CommandRequest& request);

// "Command_UpdateCommands": the request for fresh server data
// (id::DELIMIT::address::DELIMIT::PPD copy path + info). Asks the print
// server at the address and writes the queue's bidi data file, or the
// connection-error file when the server cannot be reached (both accepted);
// the same answer is published in the queue's PPD (PublishServerDataMessages).
// A malformed request is refused and writes nothing.
CommandOutcome HandleUpdateCommands(const CommandRequest& request);
// The same with another timeout for the server's answer.
CommandOutcome HandleUpdateCommands(const CommandRequest& request, std::chrono::milliseconds timeout);

// The "PPD:" messages that publish one request's answer in the queue's PPD
// (serverdata/published_server_data.h): with `fetched`, the bidi data text
// `textOrReason` and "ID ok"; otherwise "ID error <textOrReason>". The
// request's line goes first in the answers the PPD at `ppdPath` holds;
// chunks a longer earlier section left are emptied. Empty for an unusable id.
std::string PublishServerDataMessages(const std::string& ppdPath, std::string_view id, bool fetched,
                                      std::string_view textOrReason);

}  // namespace orlix
