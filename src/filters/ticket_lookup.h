// Finds the job ticket a job names (print option "KAV.PSData." + bundle
// identifier, a full path) and reads it, trusting only a file directly in the
// ticket folder that the command processor's user (this process's user)
// owns. A ticket that was read is removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobticket/kav_job_ticket.h"
#include "util/queue_folders.h"

namespace orlix {

inline constexpr std::size_t kMaxTicketBytes = 8u * 1024u * 1024u;

struct JobTicketLookup {
  std::optional<std::vector<TicketFragment>> fragments;  // nothing: print unchanged
  std::string warning;                                   // why there is none
};

// `named_path` is the option's value (empty when the job has none).
JobTicketLookup LoadJobTicket(std::string_view named_path, const QueueFolders& folders);

}  // namespace orlix
