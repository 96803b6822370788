#include "filters/ticket_lookup.h"

#include <unistd.h>

#include "util/safe_files.h"

namespace orlix {

JobTicketLookup LoadJobTicket(std::string_view named_path, const QueueFolders& folders) {
  JobTicketLookup result;
  if (named_path.empty()) {
    result.warning = "job has no ticket";
    return result;
  }
  const std::string name = PlainNameInFolder(named_path, folders.tickets);
  if (name.empty()) {
    result.warning = "ticket path is not a plain file in the ticket folder";
    return result;
  }
  const std::string path = folders.tickets + name;
  std::string xml;
  const OwnedFileStatus status = ReadOwnedFile(path, kMaxTicketBytes, &xml);
  if (status != OwnedFileStatus::kOk) {
    result.warning = "ticket " + name + " not used: " + OwnedFileStatusText(status);
    return result;
  }
  // Used once: a ticket never applies to a second job.
  ::unlink(path.c_str());
  result.fragments = ParseTicketXml(xml);
  if (!result.fragments) result.warning = "ticket " + name + " is damaged";
  return result;
}

}  // namespace orlix
