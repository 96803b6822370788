// The people's view of a print (orlixpde ticket --summary).
#include "ticket_summary.h"

#include <cstdio>
#include <map>
#include <optional>

#include "jobticket/injection_site.h"
#include "jobticket/kav_watermark.h"
#include "model_support.h"
#include "ppdx/model_secrets.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/kav_ppd.h"

namespace orlixpde {
namespace {

// Fragment lines shown before the rest is cut to a count.
constexpr int kShownLines = 4;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// "allowed", "constrained", or nothing for controls that have no choices
// the constraints speak of (job notes, ranges).
const char* Verdict(KAVPPD& ppd, PPDXControl* control) {
  if (control->Type() != kCntlPopup && control->Type() != kCntlBoolean) return "";
  std::optional<std::string> value = control->CopyCurrentControlValueString();
  if (!value) return "";
  return ppd.IsKVConstrained(control->Keyword(), value->c_str()) ? "constrained" : "allowed";
}

// A secret control's value, as the summary must never show it.
struct Secret {
  std::string keyword;
  std::string value;  // the text
  std::string hex;    // the text as the job's hexadecimal string carries it
};

std::vector<Secret> SecretsOf(KAVPPD& ppd) {
  std::vector<Secret> secrets;
  for (PPDXControl* control : ppd.GetControls()->All()) {
    if (!orlix::IsSecretControl(control) || control->Keyword() == nullptr) continue;
    std::optional<std::string> value = control->CopyCurrentControlValueString();
    if (!value || value->empty()) continue;
    std::string hex;
    for (unsigned char c : *value) {
      hex += "0123456789ABCDEF"[c >> 4];
      hex += "0123456789ABCDEF"[c & 15];
    }
    secrets.push_back({control->Keyword(), *value, hex});
  }
  return secrets;
}

// The line with every secret value in it (as text or as hexadecimal string)
// replaced by the count of its characters.
std::string Masked(std::string line, const std::vector<Secret>& secrets) {
  for (const Secret& secret : secrets) {
    for (const std::string* form : {&secret.value, &secret.hex}) {
      const std::string mask = orlix::MaskedSecretOf(secret.value);
      for (std::size_t at = line.find(*form); at != std::string::npos; at = line.find(*form, at + mask.size()))
        line.replace(at, form->size(), mask);
    }
  }
  return line;
}

// Whether a fragment carries a secret: a feature block of a secret control,
// or a job-note comment line.
bool CarriesSecret(const orlix::TicketFragment& fragment, const std::vector<Secret>& secrets) {
  if (fragment.site == kSiteJobNoteComment) return true;
  const std::string head = "%%BeginFeature: ";
  if (fragment.data.rfind(head, 0) != 0) return false;
  const std::string keyword = fragment.data.substr(head.size(), fragment.data.find_first_of(" \n", head.size()) - head.size());
  for (const Secret& secret : secrets)
    if (secret.keyword == keyword) return true;
  return false;
}

}  // namespace

void PrintTicketSummary(KAVPPD& ppd, const TicketSummaryInput& input, const orlix::PrintedTicket& ticket,
                        const std::vector<orlix::SentCommand>& commands) {
  std::printf("PPD %s: %s, %s\n\n", input.ppd_path.c_str(), ppd.ModelName() ? ppd.ModelName() : "(no model name)",
              ppd.IsValidPPD() ? "valid" : "invalid");

  std::printf("Chosen options:\n");
  int constrained = 0;
  for (const auto& [key, text] : input.options) {
    PPDXControl* control = FindControlByKey(ppd, key);
    if (control == nullptr) continue;  // the options were checked when they were applied
    std::optional<std::string> value = control->CopyCurrentControlValueString();
    const char* verdict = Verdict(ppd, control);
    if (std::string(verdict) == "constrained") ++constrained;
    std::string shown = value ? *value : "";
    if (orlix::IsSecretControl(control) && !shown.empty()) shown = orlix::MaskedSecretOf(shown);
    char line[512];
    std::snprintf(line, sizeof line, "  %-24s %-28s %s", control->Keyword(), shown.c_str(), verdict);
    std::string row = line;
    row.erase(row.find_last_not_of(' ') + 1);  // no padding after the last column
    std::puts(row.c_str());
  }
  if (input.watermark != nullptr)
    std::printf("  %-24s \"%s\"\n", "watermark", KAVWatermark(input.watermark).text().c_str());
  if (input.options.empty() && input.watermark == nullptr) std::printf("  (the PPD's defaults)\n");
  if (constrained == 0) {
    std::printf("No choice is constrained.\n\n");
  } else {
    std::printf("%d choice%s constrained by the PPD: the panel would refuse %s.\n\n", constrained,
                constrained == 1 ? " is" : "s are", constrained == 1 ? "it" : "them");
  }

  const std::vector<Secret> secrets = SecretsOf(ppd);
  std::map<int, std::vector<const orlix::TicketFragment*>> bySite;
  for (const orlix::TicketFragment& fragment : ticket.fragments) bySite[fragment.site].push_back(&fragment);
  std::printf("Job ticket: %zu fragments\n", ticket.fragments.size());
  for (const auto& [site, fragments] : bySite) {
    const char* name = orlix::InjectionSiteName(static_cast<PostScriptInjectionSite>(site));
    std::printf("  site %d %s: %zu fragment%s\n", site, name ? name : "", fragments.size(),
                fragments.size() == 1 ? "" : "s");
    // Suppressed features are one keyword each: list them as running text.
    if (site == kSiteSuppressFeature) {
      std::string line = "     ";
      for (const orlix::TicketFragment* fragment : fragments) {
        if (line.size() + fragment->data.size() > 78) {
          std::printf("%s\n", line.c_str());
          line = "     ";
        }
        line += " " + fragment->data;
      }
      std::printf("%s\n", line.c_str());
      continue;
    }
    for (const orlix::TicketFragment* fragment : fragments) {
      std::vector<std::string> lines = Lines(fragment->data);
      if (lines.empty()) continue;
      if (CarriesSecret(*fragment, secrets))
        for (std::string& line : lines) line = Masked(line, secrets);
      // A summary for people: blanks at a line's end are not shown (--json
      // and --out keep every byte).
      for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
      for (int i = 0; i < static_cast<int>(lines.size()) && i < kShownLines; ++i)
        std::printf("    %s %s\n", i == 0 ? "-" : " ", lines[i].c_str());
      if (lines.size() > kShownLines)
        std::printf("      ... %zu more lines\n", lines.size() - kShownLines);
    }
  }

  std::printf("\n");
  if (input.out_path != nullptr)
    std::printf("Ticket written to %s (%zu bytes of XML property list).\n", input.out_path,
                ticket.xml ? ticket.xml->size() : 0);
  if (!ticket.key.empty()) std::printf("Print setting %s = %s\n", ticket.key.c_str(), ticket.path.c_str());
  std::printf("Command jobs sent to the queue:%s\n", commands.empty() ? " none" : "");
  for (const orlix::SentCommand& command : commands)
    std::printf("  %s (%zu bytes)\n", command.job_title.c_str(), command.text.size());
}

}  // namespace orlixpde
