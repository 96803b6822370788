// What pressing Print does with the panel's data: the job ticket is filled,
// the option values are stored in the print settings, the ticket is saved
// and, on newer systems, handed to the queue with two command jobs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "jobticket/kav_job_ticket.h"
#include "host/host_calls.h"

class PDEData;

namespace orlix {

// From this minor release on the queue's filter writes the ticket file from
// the XML the panel sends it.
inline constexpr int kQueueWritesTicketRelease = 7;

struct PrintedTicket {
  std::string key;   // print-settings key naming the ticket file
  std::string path;  // the ticket file (empty when none was recorded)
  std::optional<std::string> xml;
  std::vector<TicketFragment> fragments;
};

// Builds, saves and delivers the job ticket of `data` for the print settings
// and session given.
PrintedTicket RunPrintPath(PDEData& data, PMPrintSession session, PMPrintSettings settings);

}  // namespace orlix
