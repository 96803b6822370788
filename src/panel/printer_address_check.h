// The printer-address dialog's check of what the user entered, and the
// address a queue's device URI gives before the user entered any.
#pragma once

#include <string>
#include <string_view>

namespace orlix {

enum class PrinterAddressCheck {
  kValid,
  kEmpty,         // "The IP Address or DNS Name must be assigned."
  kBadCharacter,  // "You have entered an invalid IP Address or DNS Name"
};

// The forms the queue's command processor takes (ParseServerAddress): a
// host name or IPv4 address of letters, digits, "-" and ".", or a bracketed
// IPv6 address, each optionally followed by ":port" (1-65535).
PrinterAddressCheck CheckPrinterAddress(std::string_view address);

// The address without a trailing "._printer._tcp.local." or
// "._pdl-datastream._tcp.local." (a browsed service name), as the panel
// shows it.
std::string AddressWithoutServiceSuffix(std::string_view address);

// The print server's address in a device URI, in the form the dialog
// takes: "host" or "host:port" for ipp, ipps, http and https URIs (the port
// left out where it is the server's usual 631), "host" alone for socket and
// lpd URIs (their port is the raw or LPD port, not the server's), IPv6
// hosts in brackets. "" for other schemes and for a host the check refuses.
std::string ServerAddressFromDeviceUri(std::string_view uri);

}  // namespace orlix
