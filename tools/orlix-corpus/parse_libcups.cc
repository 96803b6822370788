// libcups as the reference reader: open, mark the defaults, close.
#include <cups/ppd.h>

#include "parse_engine.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the PPD API is deprecated, not gone

namespace orlix::corpus {

ParseOutcome ParseWithLibcups(const std::string& path) {
  ParseOutcome outcome;
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  if (ppd == nullptr) {
    int line = 0;
    ppd_status_t status = ppdLastError(&line);
    outcome.report = std::string("error ") + ppdErrorString(status) +
                     " line=" + std::to_string(line) + "\ninvalid\n";
    return outcome;
  }
  ppdMarkDefaults(ppd);
  ppdClose(ppd);
  outcome.valid = true;
  outcome.report = "valid\n";
  return outcome;
}

}  // namespace orlix::corpus
