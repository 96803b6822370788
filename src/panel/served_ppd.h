// Whether the panel serves a PPD: the check the panel makes before it
// appears for a queue, for the tools that must refuse what the panel would
// not show (the queue set-up command, `orlixpde check --served`).
#pragma once

#include <string>

namespace orlix {

// The PPD's *PCFileName is one of the names in the bundle's
// "Contents/PrinterList.plist" and it carries the vendor version keyword.
// False when the bundle (PDEBundlePath) or its list is missing.
bool PanelServesPPD(const std::string& ppd_path);

// "<what> is not one this driver serves (PC file names in <bundle>/Contents/
// PrinterList.plist, vendor version required)"; `what` names the PPD, e.g.
// "the PPD of queue 'q'".
std::string NotServedMessage(const std::string& what);

}  // namespace orlix
