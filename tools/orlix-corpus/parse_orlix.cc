// Our parser, run the way `orlixpde check` runs it: parse options 3, no
// allowed-name list, then the error lines and the verdict in its format.
#include <cstdio>

#include "parse_engine.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_stream.h"

namespace orlix::corpus {

ParseOutcome ParseWithOrlix(const std::string& path) {
  ParseOutcome outcome;
  // The end-of-document marker is process-wide; each file starts afresh.
  PPDStream::ClearEndOfDocument();
  KAVPPD ppd(path, KAVPPD::kParseOrphans | KAVPPD::kParseHidden, nullptr);
  outcome.valid = ppd.IsValidPPD() && ppd.IsValidPrinterName();
  const PPDXErrors* errors = ppd.GetErrors();
  for (std::size_t i = 0; errors && i < errors->Count(); ++i) {
    const PPDXErrorObj* e = errors->At(i);
    const char* name = orlix::PPDErrorName(e->Code());
    char line[64];
    std::snprintf(line, sizeof line, "error %d %s keyword=", e->Code(),
                  name ? name : "PPDErr_Unknown");
    outcome.report += line;
    outcome.report += e->Keyword().c_str();
    outcome.report += e->IsFatal() ? " fatal\n" : " nonfatal\n";
  }
  outcome.report += outcome.valid ? "valid\n" : "invalid\n";
  // Most PPDs are not ours. Such a file must say what it lacks (pages,
  // groups, controls); one that passes as a complete model with nothing
  // reported would let a foreign PPD through as an Orlix one.
  if (ppd.VXVersion() == nullptr && outcome.valid && ErrorListIsEmpty(errors)) {
    outcome.misreport = "no vendor version keyword, yet valid with no error reported";
  }
  return outcome;
}

}  // namespace orlix::corpus
