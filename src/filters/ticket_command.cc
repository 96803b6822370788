#include "filters/ticket_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "filters/command_answer.h"
#include "filters/ticket_lookup.h"
#include "jobticket/ticket_xml.h"
#include "util/safe_files.h"

namespace orlix {

namespace {

constexpr time_t kTicketLifetimeSeconds = 24 * 60 * 60;

// Removes tickets older than a day: a print that died between writing its
// ticket and creating its job leaves nothing behind for long.
void SweepOldTickets(const std::string& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return;
  const time_t limit = std::time(nullptr) - kTicketLifetimeSeconds;
  const uid_t self = ::geteuid();
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!IsPlainFileName(entry->d_name)) continue;
    struct stat info;
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != self || info.st_mtime >= limit) continue;
    ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
  }
}

CommandOutcome WriteTicket(CommandAnswer& answer, const CommandRequest& request, std::string_view text) {
  const std::string_view id = request.title.substr(CommandBaseName(request.title).size());
  if (id.empty()) return answer.Refuse("no ticket id in the job title");
  const std::string name = TicketFileName(request.user, id);
  if (name.empty() || !IsPlainFileName(name)) return answer.Refuse("user name unusable for a ticket");
  const std::string path = request.folders.tickets + name;
  if (text.empty()) {
    if (::unlink(path.c_str()) == 0) return answer.Accept("discarded ticket " + std::string(id));
    return answer.Accept("no ticket " + std::string(id) + " to discard");
  }
  if (!ParseTicketXml(text)) return answer.Refuse("text is not a job ticket");
  SweepOldTickets(request.folders.tickets);
  // Exclusive creation: an id is used once, never overwriting a file.
  if (!WriteNewFileExclusively(path, text, 0600)) {
    return answer.Refuse("cannot create ticket " + std::string(id) + ": " + std::strerror(errno));
  }
  return answer.Accept("wrote ticket " + std::string(id) + " (" + std::to_string(text.size()) + " bytes)");
}

}  // namespace

CommandOutcome ProcessTicketCommand(const CommandRequest& request) {
  CommandAnswer answer{{}, PrintableText(CommandBaseName(request.title), 64)};
  // Refused like any other command's text that is too long (the job completes).
  if (request.text.size() > kMaxCommandTextBytes) return answer.Refuse("text too long");
  CommandOutcome outcome = WriteTicket(answer, request, EffectiveText(request.text));
  outcome.fail_job = !outcome.accepted;
  return outcome;
}

}  // namespace orlix
