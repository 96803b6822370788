/*
 * Checks how the connection-type helpers read the current printer's device URI through a print
 * session. CopyPrinterConnectionType yields the text before "://", and each is*Connection
 * predicate matches exactly one scheme, case-sensitively. The rows also show that an empty scheme,
 * a scheme starting with a digit, or a URI with no separator gives no type. A MemoryPrinter holds
 * the URI and name, and a MemoryPrintSession is built over a pointer to it. A session without a
 * printer, or a null session, gives no type, no name and false predicates.
 */
#include "connectivity/printer_connection_type.h"

#include <gtest/gtest.h>

#include "host/memory_host.h"

namespace {

// One table row: the URI set on the printer (nullopt leaves it unset), the type
// CopyPrinterConnectionType must copy, and what each of the four predicates must answer.
struct Case {
  std::optional<std::string> uri;
  std::optional<std::string> type;
  bool usb, pap, mdns, ipp;
};

TEST(PrinterConnectionType, SchemeOfTheDeviceUri) {
  // "IPP" is copied as a type but fails isIPPrinterConnection, and dnssd and ipps get a type that
  // no predicate accepts.
  const Case cases[] = {
      {"ipp://10.0.0.5/ipp/print", "ipp", false, false, false, true},
      {"IPP://10.0.0.5/ipp/print", "IPP", false, false, false, false},  // case matters
      {"usb://Orlix/X7500?serial=1", "usb", true, false, false, false},
      {"pap://zone/name", "pap", false, true, false, false},
      {"mdns://Orlix%20X7500._ipp._tcp.local./", "mdns", false, false, true, false},
      {"dnssd://Orlix._ipp._tcp.local/", "dnssd", false, false, false, false},
      {"ipps://10.0.0.5/", "ipps", false, false, false, false},
      {"no scheme here", std::nullopt, false, false, false, false},
      {":empty", std::nullopt, false, false, false, false},
      {"1ipp://x", std::nullopt, false, false, false, false},
      {std::nullopt, std::nullopt, false, false, false, false},  // no device URI
  };
  for (const Case& c : cases) {
    // A new printer and session for each row keep one row's URI out of the next.
    orlix::MemoryPrinter printer;
    printer.SetDeviceURI(c.uri);
    orlix::MemoryPrintSession session(&printer);
    // The label names the failing row; "(none)" marks the row that sets no URI.
    const std::string label = c.uri.value_or("(none)");
    EXPECT_EQ(CopyPrinterConnectionType(&session), c.type) << label;
    EXPECT_EQ(isUSBPrinterConnection(&session), c.usb) << label;
    EXPECT_EQ(isAppleTalkPrinterConnection(&session), c.pap) << label;
    EXPECT_EQ(isBonjourPrinterConnection(&session), c.mdns) << label;
    EXPECT_EQ(isIPPrinterConnection(&session), c.ipp) << label;
  }
}

TEST(PrinterConnectionType, NoCurrentPrinter) {
  orlix::MemoryPrintSession session(nullptr);
  EXPECT_FALSE(CopyPrinterConnectionType(&session));
  EXPECT_FALSE(isIPPrinterConnection(&session));
  EXPECT_FALSE(isUSBPrinterConnection(&session));
  EXPECT_FALSE(GetCurrentPrinterName(&session));
  // Both helpers also take a null session pointer and answer empty.
  EXPECT_FALSE(CopyPrinterConnectionType(nullptr));
  EXPECT_FALSE(GetCurrentPrinterName(nullptr));
}

TEST(PrinterConnectionType, CurrentPrinterName) {
  orlix::MemoryPrinter printer;
  printer.SetName("orlix-x7500");
  orlix::MemoryPrintSession session(&printer);
  EXPECT_EQ(GetCurrentPrinterName(&session), "orlix-x7500");
}

}  // namespace
