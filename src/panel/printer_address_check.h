// The printer-address dialog's check of what the user entered.
#pragma once

#include <string>
#include <string_view>

namespace orlix {

enum class PrinterAddressCheck {
  kValid,
  kEmpty,         // "The IP Address or DNS Name must be assigned."
  kBadCharacter,  // "You have entered an invalid IP Address or DNS Name"
};

// Every character must be an ASCII letter, a digit, "-" or ".".
PrinterAddressCheck CheckPrinterAddress(std::string_view address);

// The address without a trailing "._printer._tcp.local." or
// "._pdl-datastream._tcp.local." (a browsed service name), as the panel
// shows it.
std::string AddressWithoutServiceSuffix(std::string_view address);

}  // namespace orlix
