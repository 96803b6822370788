// The job ticket's text: its fragments as an XML property list, as the
// client sends it to the queue and the queue's filters read it. Kept apart
// from the ticket's model so that the queue's small command filter, which
// only checks and stores the text, links nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobticket/injection_site.h"

namespace orlix {

struct TicketFragment {
  PostScriptInjectionSite site;
  std::string data;  // the fragment's bytes, no terminator

  bool operator==(const TicketFragment&) const = default;
};

// The XML property list of a ticket's fragments: an array alternating the
// site (integer) and the fragment (data).
std::string TicketXml(const std::vector<TicketFragment>& fragments);
// Reads such a list back; nothing when the text is not one.
std::optional<std::vector<TicketFragment>> ParseTicketXml(std::string_view xml);

}  // namespace orlix
