/*
 * Judges addresses typed into the printer-address dialog and derives a starting address from a
 * queue's device URI. The URI is split by hand into scheme, host and port. The result then goes
 * through the same check as typed text, so both routes share one rule.
 */
#include "panel/printer_address_check.h"

#include <charconv>

#include "serverdata/server_data_fetch.h"

namespace orlix {

PrinterAddressCheck CheckPrinterAddress(std::string_view address) {
  if (address.empty()) return PrinterAddressCheck::kEmpty;
  ParsedAddress parsed;
  return ParseServerAddress(address, &parsed) ? PrinterAddressCheck::kValid : PrinterAddressCheck::kBadCharacter;
}

std::string AddressWithoutServiceSuffix(std::string_view address) {
  for (std::string_view suffix : {std::string_view("._printer._tcp.local."),
                                  std::string_view("._pdl-datastream._tcp.local.")}) {
    // Only one suffix is removed, and only at the very end: "Office._printer._tcp.local." gives
    // "Office".
    if (address.size() >= suffix.size() &&
        address.substr(address.size() - suffix.size()) == suffix)
      return std::string(address.substr(0, address.size() - suffix.size()));
  }
  return std::string(address);
}

std::string ServerAddressFromDeviceUri(std::string_view uri) {
  const std::size_t separator = uri.find("://");
  if (separator == std::string_view::npos) return {};
  const std::string_view scheme = uri.substr(0, separator);
  int usual_port = 0;  // the port a URI of the scheme means when it names none
  bool keep_port = true;
  if (scheme == "ipp" || scheme == "ipps") {
    usual_port = 631;
  } else if (scheme == "http") {
    usual_port = 80;
  } else if (scheme == "https") {
    usual_port = 443;
  } else if (scheme == "socket" || scheme == "lpd") {
    keep_port = false;
  } else {
    return {};
  }
  std::string_view authority = uri.substr(separator + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // Everything up to the last "@" is user information and is dropped.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

  std::string host;
  std::string_view rest;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return {};
    host = std::string(authority.substr(0, close + 1));
    rest = authority.substr(close + 1);
  } else {
    const std::size_t colon = authority.find(':');
    host = std::string(authority.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
  }
  int port = usual_port;
  // A port that is not all digits, such as ":80x", is ignored and the scheme's usual port kept; a
  // lone ":" is ignored too.
  if (rest.size() > 1 && rest.front() == ':') {
    int given = 0;
    auto [end, error] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), given);
    if (error == std::errc() && end == rest.data() + rest.size()) port = given;
  }
  std::string address = host;
  if (keep_port && port != 631) address += ":" + std::to_string(port);
  return CheckPrinterAddress(address) == PrinterAddressCheck::kValid ? address : std::string();
}

}  // namespace orlix
