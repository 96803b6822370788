// The parts of the job ticket that read the option model.
#include <string>

#include "jobticket/kav_job_ticket.h"
#include "ppdx/option_tree.h"
#include "ppdx/ppd_objects/ppdx_control.h"
#include "ppdx/kav_ppd.h"
#include "util/log.h"

void KAVJobTicket::Add(PostScriptInjectionSite site, PPDXControl* control) {
  if (control == nullptr) return;
  // Ask for the length first: code too long for the ticket is never built.
  const std::size_t length = control->PostScript(nullptr);
  if (length > orlix::kMaxControlFeatureCode) {
    orlix::LogLine(orlix::LogLevel::kWarning, std::string("job ticket: feature code of ") +
                                                  (control->Keyword() != nullptr ? control->Keyword() : "?") +
                                                  " is " + std::to_string(length) + " bytes long; left out");
    return;
  }
  std::string code;
  control->PostScript(&code);
  AddControlCode(site, control->Keyword() != nullptr ? control->Keyword() : "", code);
}

void KAVJobTicket::SavePPDForAllKeys(KAVPPD* model, std::string_view key) {
  if (model == nullptr) return;
  orlix::PlistDictionary values;
  for (const auto& [keyword, value] : model->Tree().CopyAllValues()) values.Set(keyword, orlix::PlistValue(value));
  JobTicket* target = settings_ticket_ != nullptr ? static_cast<JobTicket*>(settings_ticket_) : this;
  target->Set(key, key, values);
}
