// The splicing filter's handling of a PostScript job with a ticket. The
// input is a two-byte length, that many bytes of ticket and then the job.
// With the ticket's first byte odd, the ticket is the XML file the filter
// reads; otherwise it is a compact list of fragments (site byte, length
// byte, bytes) built here, so that mutations reach the splicer directly.
// Checks: fed in pieces the splicer writes what the whole-job call writes;
// a job that is not DSC passes unchanged; and, without fragments that leave
// a feature out, every byte of the job is kept, in order, around what was
// spliced in.
#include <string>
#include <vector>

#include "filters/ticket_splicer.h"
#include "fuzz_support.h"
#include "jobticket/injection_site.h"
#include "jobticket/kav_job_ticket.h"

namespace {

using orlix::TicketFragment;

constexpr PostScriptInjectionSite kSites[] = {
    kSiteJobNoteComment, kSitePageSize,       kSitePreparseEnd,      kSiteFeature,
    kSiteDriverComment,  kSiteLayoutComment,  kSiteSuppressFeature,  kSiteDestinationPath};

std::vector<TicketFragment> CompactFragments(std::string_view bytes) {
  std::vector<TicketFragment> fragments;
  while (bytes.size() >= 2) {
    const auto site_byte = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(bytes[1]), bytes.size() - 2);
    const PostScriptInjectionSite site =
        site_byte < 0xF0 ? kSites[site_byte % 8] : static_cast<PostScriptInjectionSite>(site_byte) - 0x100;
    fragments.push_back({site, std::string(bytes.substr(2, length))});
    bytes.remove_prefix(2 + length);
  }
  return fragments;
}

bool IsSubsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (char c : whole) {
    if (at < part.size() && part[at] == c) ++at;
  }
  return at == part.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t ticket_size = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
  std::string_view ticket = orlix_fuzz::AsText(data + 2, ticket_size);
  std::string_view job = orlix_fuzz::AsText(data + 2 + ticket_size, size - 2 - ticket_size);

  std::vector<TicketFragment> fragments;
  if (!ticket.empty() && (ticket[0] & 1)) {
    std::optional<std::vector<TicketFragment>> read = orlix::ParseTicketXml(ticket.substr(1));
    if (!read) return 0;  // the filter prints the job unchanged
    fragments = std::move(*read);
  } else {
    fragments = CompactFragments(ticket.empty() ? ticket : ticket.substr(1));
    std::optional<std::vector<TicketFragment>> back = orlix::ParseTicketXml(orlix::TicketXml(fragments));
    FUZZ_CHECK(back && *back == fragments, "a ticket file does not read back to its fragments");
  }

  orlix::SpliceReport whole_report;
  const std::string whole = orlix::SpliceTicket(job, fragments, &whole_report);

  // The filter reads the job in blocks; any cut must give the same output.
  const std::size_t piece = 1 + (ticket_size + job.size()) % 97;
  std::string streamed;
  orlix::TicketSplicer splicer(fragments, [&streamed](std::string_view bytes) { streamed.append(bytes); });
  for (std::size_t at = 0; at < job.size(); at += piece) splicer.Feed(job.substr(at, piece));
  splicer.Finish();
  FUZZ_CHECK(streamed == whole, "the job fed in pieces is spliced differently");

  if (!whole_report.dsc) {
    FUZZ_CHECK(whole == job, "a job that is not DSC did not pass unchanged");
    return 0;
  }
  bool leaves_out = false;
  for (const TicketFragment& f : fragments) leaves_out |= f.site == kSiteSuppressFeature;
  if (!leaves_out) {
    FUZZ_CHECK(IsSubsequence(job, whole), "a byte of the job was lost or moved by the splice");
  }
  return 0;
}
