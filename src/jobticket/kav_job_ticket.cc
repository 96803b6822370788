/*
 * Collects a job's PostScript fragments in the order they are added, then serialises them with
 * TicketXml and records the ticket file path in the print settings under the ticket's key. Save
 * picks where the file lives from the host's minor release. Before release 7 it writes the file
 * itself in the temporary folder. From 7 on it only names a path in the cache folder and keeps the
 * XML for the queue's filter. Add only appends; Create empties the list so a ticket can start
 * over.
 */
#include "jobticket/kav_job_ticket.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <uuid/uuid.h>

#include "util/safe_files.h"
#include "host/host.h"
#include "util/log.h"

namespace {

// Ticket files are read by the queue's filter, which runs as another user;
// nobody but the owner may change one.
constexpr mode_t kTicketFileMode = 0644;

// From this minor release on the queue's filter writes the ticket file.
constexpr int kFilterWritesTicketRelease = 7;

// File names are this head followed by an upper-case UUID.
constexpr char kTicketFileHead[] = "Orlix.temp";

}  // namespace

KAVJobTicket::KAVJobTicket(PrintSettingsTicket* settings_ticket, PMPrintSettings settings,
                           std::string_view key)
    : JobTicket(nullptr, settings), settings_ticket_(settings_ticket), key_(key) {}

void KAVJobTicket::Create() {
  fragments_.clear();
}

void KAVJobTicket::Add(PostScriptInjectionSite site, const char* bytes, unsigned long length) {
  Add(site, bytes != nullptr ? std::string_view(bytes, length) : std::string_view());
}

void KAVJobTicket::Add(PostScriptInjectionSite site, std::string_view bytes) {
  fragments_.push_back(orlix::TicketFragment{site, std::string(bytes)});
}

void KAVJobTicket::AddControlCode(PostScriptInjectionSite site, std::string_view keyword,
                                  std::string_view code) {
  if (code.size() > orlix::kMaxControlFeatureCode) {
    orlix::LogLine(orlix::LogLevel::kWarning,
                   "job ticket: feature code of " + std::string(keyword) + " is " +
                       std::to_string(code.size()) + " bytes long; left out");
    return;
  }
  // The page-size code is redirected whatever site the caller asked for.
  Add(keyword == "*PageSize" ? kSitePageSize : site, code);
}

std::optional<std::string> KAVJobTicket::Save() {
  orlix::Host& host = orlix::CurrentHost();
  const bool filter_writes_file = host.SystemMinorRelease() >= kFilterWritesTicketRelease;
  // Cleared first so SavedXml reflects only this Save.
  saved_xml_.clear();

  std::string xml = orlix::TicketXml(fragments_);
  if (filter_writes_file) {
    file_name_ = CreateRandomFileName(orlix::JoinFolder(host.CacheFolder(), kTicketFileHead).c_str(), nullptr);
    saved_xml_ = xml;
  } else {
    std::string path =
        CreateRandomFileName(orlix::JoinFolder(host.TemporaryFolder(), kTicketFileHead).c_str(), nullptr);
    // Exclusive creation makes the write fail on an existing file at the random path rather than
    // overwrite it.
    if (!orlix::WriteNewFileExclusively(path, xml, kTicketFileMode)) {
      // A path naming no file would only invite someone else to create it.
      file_name_.clear();
      // The XML is still answered, so the caller has it even without a file.
      return xml;
    }
    file_name_ = std::move(path);
  }
  InjectTempFileToPSStream(key_, file_name_);
  return xml;
}

std::string KAVJobTicket::CreateRandomFileName(const char* head, char* out) {
  uuid_t uuid;
  uuid_generate_random(uuid);
  // 36 characters plus the terminator.
  char text[37];
  uuid_unparse_upper(uuid, text);

  std::string name = head != nullptr ? head : "";
  name += text;
  if (out != nullptr) {
    const std::size_t n = std::min<std::size_t>(name.size(), 255);
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
  }
  return name;
}

void KAVJobTicket::InjectTempFileToPSStream(std::string_view key, std::string_view path) {
  // Without print settings the path is not recorded anywhere.
  if (settings_ == nullptr) return;
  settings_->SetValue(key, orlix::PlistValue(path));
}
