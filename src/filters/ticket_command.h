// "Command_WritePSTemp" + the ticket's id, the command job of every print:
// its text is the job ticket's XML, written for the job's user under that
// id into the ticket folder; the empty text removes that user's ticket of
// that id (a print whose job could not be made). Its job fails when the
// ticket was not written, so the waiting client does not print without it.
//
// Kept apart from the other commands: the queue's command filter answers
// this one without loading what the others need (the print system's
// library and everything behind it), as it runs once for every print.
#pragma once

#include <string>
#include <string_view>

#include "filters/command_request.h"

namespace orlix {

inline constexpr char kWriteTicketCommand[] = "Command_WritePSTemp";

// How the job's state message begins once the ticket `id` is written: a
// client may go on from there without waiting for the job to end.
inline std::string TicketWrittenMessage(std::string_view id) {
  return std::string(kWriteTicketCommand) + ": wrote ticket " + std::string(id) + " (";
}

// Answers a command job whose title's command is kWriteTicketCommand.
CommandOutcome ProcessTicketCommand(const CommandRequest& request);

}  // namespace orlix
