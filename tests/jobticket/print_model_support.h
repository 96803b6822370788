// Shared set-up for the tests of the print path: small PPDs in the vendor
// grammar, parsed in memory, with a fresh memory host installed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jobticket/kav_job_ticket.h"
#include "host/memory_host.h"
#include "panel/printer_address_book.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_stream.h"

namespace orlix::testing {

// Header and panel structure (page P, scroll pane S, roll-down R) for the
// controls that follow.
inline std::string PrintPPD(const std::string& body, const std::string& header_extra = "") {
  return "*PPD-Adobe: \"4.3\"\n*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
         "*PCFileName: \"T.PPD\"\n" +
         header_extra +
         "*%KAVPropPage P/Page: True\n*%KAVGroupName S/Pane: True\n*%KAVGroupName R/Roll: True\n"
         "*%KAVParent S/P: True|Scrollpane\n*%KAVParent R/S: True|Rolldown\n" +
         body;
}

// A popup in the roll-down with the given choices (keyword/name: "code").
inline std::string Popup(const std::string& keyword, const std::string& def, const std::vector<std::string>& choices) {
  std::string bare = keyword.substr(1);
  std::string text = "*%KAVFlags " + keyword + ": Dynamic\n*%KAVGroup " + keyword + ": R\n*OpenUI " + keyword + "/" +
                     bare + ": PickOne\n*Default" + bare + ": " + def + "\n";
  for (const std::string& choice : choices) text += keyword + " " + choice + "\n";
  return text + "*CloseUI: " + keyword + "\n";
}

inline std::string Special(const std::string& keyword, const std::string& value) {
  return "*%KAVSpecialOption " + keyword + ": " + value + "\n";
}

// A stand-alone job note with flags ("64|Encrypt") and optional code.
inline std::string Note(const std::string& keyword, const std::string& flags, const std::string& code = "") {
  std::string text = "*%KAVJobNote " + keyword + "/" + keyword.substr(1) + ": \"" + flags + "\"\n";
  if (!code.empty()) text += "*%" + keyword.substr(1) + ": \"" + code + "\"\n";
  return text;
}

class PrintModelTest : public ::testing::Test {
 protected:
  // The panel data keeps its printer addresses in memory here: the queue's
  // list would add its own command jobs to the ones the tests count.
  void SetUp() override {
    PPDStream::ClearEndOfDocument();
    SetPrinterAddressBookFactory(
        [] { return std::make_unique<MemoryPrinterAddressBook>(std::make_shared<AddressRecords>()); });
  }
  void TearDown() override {
    PPDStream::ClearEndOfDocument();
    SetPrinterAddressBookFactory(nullptr);
  }

  KAVPPD& Parse(const std::string& text) {
    PPDStream::ClearEndOfDocument();
    model_ = ParsePPDText(text, 3);
    return *model_;
  }
  KAVJobTicket MakeTicket() { return KAVJobTicket(&settings_ticket_, host_.GetPrintSettings(), "KAV.PSData.test"); }

  // The fragments at `site`, in order.
  static std::vector<std::string> At(const std::vector<TicketFragment>& fragments, PostScriptInjectionSite site) {
    std::vector<std::string> out;
    for (const TicketFragment& f : fragments) {
      if (f.site == site) out.push_back(f.data);
    }
    return out;
  }
  static bool AnyFragmentContains(const std::vector<TicketFragment>& fragments, const std::string& text) {
    for (const TicketFragment& f : fragments) {
      if (f.data.find(text) != std::string::npos) return true;
    }
    return false;
  }

  MemoryHost host_;
  ScopedCurrentHost installed_{host_};
  PrintSettingsTicket settings_ticket_{host_.GetPrintSession(), host_.GetPrintSettings()};
  std::unique_ptr<KAVPPD> model_;
};

}  // namespace orlix::testing
