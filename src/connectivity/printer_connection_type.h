// How the queue reaches its printer: the scheme of the current printer's
// device URI ("ipp", "usb", ...).
#pragma once

#include <optional>
#include <string>

#include "host/host_calls.h"

// The scheme of the session's current printer's device URI; nothing when
// there is no current printer, no device URI or no scheme.
std::optional<std::string> CopyPrinterConnectionType(PMPrintSession session);

// Each true only when the scheme exists and equals the text exactly (case
// matters): "usb", "pap", "mdns", "ipp".
bool isUSBPrinterConnection(PMPrintSession session);
bool isAppleTalkPrinterConnection(PMPrintSession session);
bool isBonjourPrinterConnection(PMPrintSession session);
bool isIPPrinterConnection(PMPrintSession session);

// The current printer's name; nothing when the session has no current printer.
std::optional<std::string> GetCurrentPrinterName(PMPrintSession session);

namespace orlix {

// The scheme of a URI: the text before the first ':' when it is a valid
// scheme (a letter, then letters, digits, '+', '-', '.'); nothing otherwise.
std::optional<std::string> UriScheme(std::string_view uri);

}  // namespace orlix
