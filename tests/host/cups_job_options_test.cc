// What a print job tells the print system (and so every user who lists
// jobs): the ticket reference and standard attributes, nothing else.
#include <gtest/gtest.h>

#include "host/cups/cups_print_job.h"
#include "host/memory_host.h"
#include "util/plugin_identity.h"

namespace orlix {
namespace {

constexpr char kId[] = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";

// Whatever the settings hold, only the reference key and the copies, media and sides attributes
// are expected in the job options.
TEST(CupsJobOptions, OnlyTheTicketReferenceAndStandardAttributesTravel) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, PlistValue>> settings;
    int host_copies;
    std::vector<JobOption> expected;
  };
  const std::string key = CreatePostscriptDataFileKey();
  // The reference passes only as a bare id or an id with "/2", not as a path. *VXCopies, *PageSize
  // and *VXDuplex map to copies, media and sides; DuplexTumble becomes short-edge, DuplexNoTumble
  // long-edge and None one-sided. Notes, the PIN and PCFILENAME never travel. A ticket copies
  // value of 1 yields no copies option even when the host says 3. Values with spaces, unknown
  // duplex names and copies of 0 are dropped.
  const Case cases[] = {
      {"a print of the panel",
       {{key, PlistValue(kId)},
        {"*VXCopies", PlistValue("3")},
        {"*PageSize", PlistValue("A4")},
        {"*VXDuplex", PlistValue("DuplexTumble")},
        {"*Notes1", PlistValue("Deliver to room 4.12")},
        {"*VXSecurePIN", PlistValue("4321")},
        {"PCFILENAME", PlistValue("orx7500.ppd")}},
       1,
       {{key, kId}, {"copies", "3"}, {"media", "A4"}, {"sides", "two-sided-short-edge"}}},
      // The ticket's copies win over the host's count: both say the same.
      {"copies from the ticket", {{"*VXCopies", PlistValue("1")}}, 3, {}},
      {"copies of the host without a ticket value", {}, 2, {{"copies", "2"}}},
      {"a shared ticket", {{key, PlistValue(std::string(kId) + "/2")}}, 1, {{key, std::string(kId) + "/2"}}},
      {"a path is no reference", {{key, PlistValue("/var/spool/orlixpde/tickets/x")}}, 1, {}},
      {"odd values are left out",
       {{"*PageSize", PlistValue("A4 -o x")}, {"*VXDuplex", PlistValue("Sideways")}, {"*VXCopies", PlistValue("0")}},
       1,
       {}},
      {"long-edge", {{"*VXDuplex", PlistValue("DuplexNoTumble")}}, 1, {{"sides", "two-sided-long-edge"}}},
      {"one-sided", {{"*VXDuplex", PlistValue("None")}}, 1, {{"sides", "one-sided"}}},
  };
  for (const Case& c : cases) {
    // Each case starts from fresh settings, so no value carries over from the previous case.
    MemoryPrintSettings settings;
    settings.SetCopies(c.host_copies);
    for (const auto& [name, value] : c.settings) settings.SetValue(name, value);
    EXPECT_EQ(JobOptionsFromSettings(settings), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace orlix
