// The people's view of a print: the options chosen, whether the PPD's
// constraints allow each choice, the job ticket's fragments grouped by
// injection site, the ticket file and the command jobs sent to the queue.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/memory_host.h"
#include "panel/print_path.h"

class KAVPPD;

namespace orlixpde {

struct TicketSummaryInput {
  std::string ppd_path;
  std::vector<std::pair<std::string, std::string>> options;  // the -o settings, in order
  const char* watermark = nullptr;                           // the description, or null
  const char* out_path = nullptr;                            // where the ticket was written, or null
};

void PrintTicketSummary(KAVPPD& ppd, const TicketSummaryInput& input, const orlix::PrintedTicket& ticket,
                        const std::vector<orlix::SentCommand>& commands);

}  // namespace orlixpde
