/*
 * Opens the installed bundle, reads its list of PC file names and parses the PPD with that list as
 * the panel does. The PPD is served only when the parse reports a valid printer name and either
 * vendor version keyword. NotServedMessage builds the matching refusal text.
 */
#include "panel/served_ppd.h"

#include <optional>
#include <vector>

#include "panel/pde_bundle.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_stream.h"

namespace orlix {

bool PanelServesPPD(const std::string& ppd_path) {
  auto bundle = PDEBundle::Open(PDEBundlePath());
  if (!bundle) return false;
  std::optional<std::vector<std::string>> names = bundle->PrinterListPCFileNames();
  if (!names || ppd_path.empty()) return false;
  // The panel's own parse: the same options and the same name list.
  PPDStream::ClearEndOfDocument();
  KAVPPD model(ppd_path, 3u, &*names);
  return model.IsValidPrinterName() && (model.VXVersion() != nullptr || model.VXVersionMac() != nullptr);
}

std::string NotServedMessage(const std::string& what) {
  return what + " is not one this driver serves (PC file names in " + PDEBundlePath() +
         "/Contents/PrinterList.plist, vendor version required)";
}

}  // namespace orlix
