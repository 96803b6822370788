// The job ticket: PostScript fragments tagged with the place in the job where
// the queue's filter splices them in, saved as an XML property list whose
// path is recorded in the print settings.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobticket/injection_site.h"
#include "jobticket/job_ticket.h"
#include "jobticket/ticket_xml.h"

class KAVPPD;
class PPDXControl;

namespace orlix {

// A control's feature code longer than this is left out of the ticket.
inline constexpr std::size_t kMaxControlFeatureCode = 1024;

}  // namespace orlix

class KAVJobTicket : public JobTicket {
 public:
  // Keeps a copy of `key`, the print-settings key of the ticket file path,
  // and starts with an empty injection array. The session stays null.
  KAVJobTicket(PrintSettingsTicket* settings_ticket, PMPrintSettings settings, std::string_view key);

  // Replaces the injection array by an empty one.
  void Create();

  // Appends (site, bytes[0..length)). A null `bytes` adds an empty fragment.
  void Add(PostScriptInjectionSite site, const char* bytes, unsigned long length);
  void Add(PostScriptInjectionSite site, std::string_view bytes);

  // Appends the feature code of the control `keyword`: the code of "*PageSize"
  // always goes to kSitePageSize, and code longer than
  // kMaxControlFeatureCode bytes is left out (logged).
  void AddControlCode(PostScriptInjectionSite site, std::string_view keyword, std::string_view code);

  // Appends the control's feature code at `site` (see AddControlCode); a
  // null control adds nothing.
  void Add(PostScriptInjectionSite site, PPDXControl* control);

  // Stores the current value of every option of the model in the print
  // settings under the option's keyword (JobTicket::Set). `key` is not used.
  void SavePPDForAllKeys(KAVPPD* model, std::string_view key);

  // Serialises the fragments as an XML property list, names the ticket file
  // in the print settings under the ticket's key and answers the XML.
  // Below system release 7 the file is written here (in the temporary
  // folder, created exclusively with mode 0644); from 7 on the path lies in
  // the cache folder and the panel sends the XML to the queue, whose filter
  // writes the file. When the file cannot be written no path is recorded.
  std::optional<std::string> Save();

  // The ticket file path chosen by the last Save; empty before.
  const std::string& FileName() const { return file_name_; }
  // The XML kept by the last Save on release 7 or later; empty otherwise.
  const std::string& SavedXml() const { return saved_xml_; }

  // head followed by a fresh UUID in its 36-character upper-case form (the
  // UUID alone for a null head). When `out` is given the result is also
  // written there, cut to 255 bytes and terminated (out holds 256 bytes).
  static std::string CreateRandomFileName(const char* head, char* out);

  // Stores `path` under `key` in the print settings.
  void InjectTempFileToPSStream(std::string_view key, std::string_view path);

  const std::string& Key() const { return key_; }
  PrintSettingsTicket* settings_ticket() const { return settings_ticket_; }
  const std::vector<orlix::TicketFragment>& Fragments() const { return fragments_; }

 private:
  PrintSettingsTicket* settings_ticket_;  // not owned
  std::string key_;
  std::vector<orlix::TicketFragment> fragments_;
  std::string file_name_;
  std::string saved_xml_;
};
