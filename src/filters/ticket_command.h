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

#include "filters/command_request.h"

namespace orlix {

inline constexpr char kWriteTicketCommand[] = "Command_WritePSTemp";

// Answers a command job whose title's command is kWriteTicketCommand.
CommandOutcome ProcessTicketCommand(const CommandRequest& request);

}  // namespace orlix
