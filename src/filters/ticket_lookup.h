// The job tickets of the queue's ticket folder: named after the user whose
// command job wrote them and the ticket's id, so that a job finds only a
// ticket its own user wrote; and the splicing filter's lookup of the ticket a
// job names (print option "KAV.PSData." + bundle identifier). Only files
// directly in the ticket folder that the filters' user (this process's user)
// owns are trusted; a ticket is used for one job and then removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobticket/ticket_xml.h"
#include "util/queue_folders.h"

namespace orlix {

inline constexpr std::size_t kMaxTicketBytes = 8u * 1024u * 1024u;
// Most documents one job's ticket serves.
inline constexpr int kMaxTicketDocuments = 999;

// True for a ticket id: a UUID in its 36-character text form (either case).
bool IsTicketId(std::string_view text);

// The ticket file name of `user`'s ticket `id`: the hex SHA-1 of the user
// name, '.', the id in upper case. Empty when the user is empty or the id is
// no UUID.
std::string TicketFileName(std::string_view user, std::string_view id);

// What a job's ticket reference names: "<id>" for a job of one document,
// "<id>/<N>" for a job of N documents that share the ticket.
struct TicketReference {
  std::string id;
  int documents = 1;
};
std::optional<TicketReference> ParseTicketReference(std::string_view text);

struct JobTicketLookup {
  // The fragments to splice; nothing when the job names no ticket (it
  // prints unchanged) or when `error` is set.
  std::optional<std::vector<TicketFragment>> fragments;
  // Why the job's ticket cannot be used; the job must then not print.
  std::string error;
};

// `reference` is the job's option value (empty when it has none), `user` and
// `job_id` the job's (argv[2] and argv[1] of the filter). A ticket of one
// document is removed once read; a ticket shared by N documents is claimed
// for this job by renaming it "<name>.<job-id>.<k>" after its k-th document
// and removed after the last.
JobTicketLookup LoadJobTicket(std::string_view reference, std::string_view user, std::string_view job_id,
                              const QueueFolders& folders);

}  // namespace orlix
