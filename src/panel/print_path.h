// What pressing Print does with the panel's data: the job ticket is filled,
// the option values are stored in the print settings, the ticket is saved
// and, on newer systems, handed to the queue's command processor with one
// command job ("Command_WritePSTemp" + the ticket's id, the ticket's XML as
// its text) that the print waits for. The job then names the ticket by its
// id alone; the queue's filter finds it under the job's user and that id.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filters/ticket_command.h"  // kWriteTicketCommand: writes (an empty text: discards) a ticket
#include "jobticket/kav_job_ticket.h"
#include "host/host_calls.h"

class PDEData;

namespace orlix {

// From this minor release on the queue's filter writes the ticket file from
// the XML the panel sends it.
inline constexpr int kQueueWritesTicketRelease = 7;

// How long a print waits for the queue to take its ticket, unless
// SetTicketDeliveryLimit chose another limit for this process.
inline constexpr std::chrono::seconds kTicketDeliveryLimit{60};
void SetTicketDeliveryLimit(std::chrono::seconds limit);

struct PrintedTicket {
  std::string key;   // print-settings key naming the ticket
  // The value recorded under `key`: the ticket's id (a UUID) when the queue
  // writes the ticket, else the ticket file the panel wrote; empty when none
  // was recorded.
  std::string path;
  std::optional<std::string> xml;
  std::vector<TicketFragment> fragments;
  // Why the ticket did not reach the queue; empty when it did (or did not
  // need to). The print must not go on without it.
  std::string error;
};

// Why the watermark `data` prints cannot be printed as its text reads (its
// font's encoding has no place for some characters); empty when it can or
// none is chosen.
std::string UnprintableWatermarkError(PDEData& data);

// Builds, saves and delivers the job ticket of `data` for the print settings
// and session given. When the delivery fails, or the chosen watermark
// cannot be printed as it reads, `error` says why and the print settings
// name no ticket.
PrintedTicket RunPrintPath(PDEData& data, PMPrintSession session, PMPrintSettings settings);

// The title of the command job that writes the ticket `id`.
std::string WriteTicketTitle(std::string_view id);

// The ticket id the print settings name, when the queue writes the ticket
// (a UUID); empty otherwise.
std::string DeliveredTicketId(PMPrintSettings settings);

// Asks the queue to remove this user's ticket `id` (a print whose job could
// not be created after the ticket was written). Does not wait.
void DiscardDeliveredTicket(PMPrinter printer, std::string_view id);

}  // namespace orlix
