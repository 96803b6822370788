// The queue's command processor: answers the command jobs the panel sends to
// its queue. The job title names the command (optionally followed by a UUID),
// the job's document is its text. Answers are "PPD:" update messages (the
// print system stores them as attributes of the queue's PPD), files in the
// driver's folders, and log lines.
//
// Everything here is toolkit-free and never throws; the CUPS filter programs
// (tools/orlixpde-command) only gather the inputs and write `messages` on
// their standard error.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "filters/command_request.h"

namespace orlix {

// Largest text stored as a PPD section (preferences, job-note record, presets).
inline constexpr std::size_t kMaxSectionTextBytes = 256u * 1024u;
// Largest path or short argument.
inline constexpr std::size_t kMaxCommandPathBytes = 1024;
inline constexpr std::size_t kMaxUpdateCommandBytes = 64u * 1024u;

// Answers one command job (the ticket's command through ProcessTicketCommand,
// filters/ticket_command.h).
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
