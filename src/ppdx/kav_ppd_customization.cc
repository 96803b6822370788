// KAVPPD: the administrator customization carried in the PPD's
// "*DMT_Injection" chunk lines.
#include "ppdx/kav_ppd.h"
#include "serverdata/customization_text.h"

void KAVPPD::ReadCustXmlData() {
  std::optional<std::string> text = orlix::DecodeDmtInjection(dmt_injection_);
  customization_text_ = text ? CString(std::move(*text)) : CString();
}
