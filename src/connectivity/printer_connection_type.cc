/*
 * Finds how the session's current printer is attached by reading the scheme of its device URI.
 * CopyPrinterConnectionType fetches the printer and its URI, UriScheme checks and cuts the scheme,
 * and each connection test compares that scheme with one fixed text.
 */
#include "connectivity/printer_connection_type.h"

namespace orlix {

std::optional<std::string> UriScheme(std::string_view uri) {
  const std::size_t colon = uri.find(':');
  // No colon, or an empty scheme as in ":x", gives nothing.
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = uri[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!(letter || (i > 0 && other))) return std::nullopt;
  }
  return std::string(uri.substr(0, colon));
}

}  // namespace orlix

namespace {

bool SchemeIs(PMPrintSession session, const char* scheme) {
  const std::optional<std::string> type = CopyPrinterConnectionType(session);
  return type && *type == scheme;
}

}  // namespace

std::optional<std::string> CopyPrinterConnectionType(PMPrintSession session) {
  PMPrinter printer = nullptr;
  if (PMSessionGetCurrentPrinter(session, &printer) != orlix::kHostOk || printer == nullptr) return std::nullopt;
  std::string uri;
  if (PMPrinterCopyDeviceURI(printer, &uri) != orlix::kHostOk) return std::nullopt;
  return orlix::UriScheme(uri);
}

bool isUSBPrinterConnection(PMPrintSession session) { return SchemeIs(session, "usb"); }
bool isAppleTalkPrinterConnection(PMPrintSession session) { return SchemeIs(session, "pap"); }
bool isBonjourPrinterConnection(PMPrintSession session) { return SchemeIs(session, "mdns"); }
bool isIPPrinterConnection(PMPrintSession session) { return SchemeIs(session, "ipp"); }

std::optional<std::string> GetCurrentPrinterName(PMPrintSession session) {
  PMPrinter printer = nullptr;
  if (PMSessionGetCurrentPrinter(session, &printer) != orlix::kHostOk || printer == nullptr) return std::nullopt;
  std::string name;
  // A failing name lookup also gives nothing.
  if (PMPrinterGetName(printer, &name) != orlix::kHostOk) return std::nullopt;
  return name;
}
