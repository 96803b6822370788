#include "panel/printer_address_check.h"

namespace orlix {

PrinterAddressCheck CheckPrinterAddress(std::string_view address) {
  if (address.empty()) return PrinterAddressCheck::kEmpty;
  for (char c : address) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '.';
    if (!ok) return PrinterAddressCheck::kBadCharacter;
  }
  return PrinterAddressCheck::kValid;
}

std::string AddressWithoutServiceSuffix(std::string_view address) {
  for (std::string_view suffix : {std::string_view("._printer._tcp.local."),
                                  std::string_view("._pdl-datastream._tcp.local.")}) {
    if (address.size() >= suffix.size() &&
        address.substr(address.size() - suffix.size()) == suffix)
      return std::string(address.substr(0, address.size() - suffix.size()));
  }
  return std::string(address);
}

}  // namespace orlix
