// The print server's answer to Get-Printer-Attributes, as the command
// processor's server-data fetch turns it into the sections of the bidi data
// file. The input is the IPP message itself, read with libcups from memory
// (ippReadIO), as it would arrive from the network; its last byte's parity
// chooses whether the queue's PPD is there to map defaults onto. Checks:
// every section the answer gives reads back from the bidi data text to the
// same bytes, and the sections the callbacks parse (trays, toners, PPD
// defaults, preset names) parse.
#include <cups/cups.h>
#include <cups/ipp.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "serverdata/section_chunks.h"
#include "serverdata/server_data_fetch.h"
#include "serverdata/server_data_texts.h"

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
};

ssize_t ReadFromMemory(void* context, ipp_uchar_t* buffer, size_t bytes) {
  auto* reader = static_cast<Reader*>(context);
  const std::size_t n = std::min(bytes, reader->size - reader->at);
  std::memcpy(buffer, reader->data + reader->at, n);
  reader->at += n;
  return static_cast<ssize_t>(n);
}

// A queue PPD with the options the server's defaults map onto.
const std::string& QueuePpdPath() {
  static const std::string path = [] {
    std::string p = "/tmp/orlix-fuzz-ipp-answer.ppd";
    std::ofstream(p) << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*ModelName: \"Orlix X7500\"\n"
                        "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: Letter\n"
                        "*PageSize Letter/US Letter: \"\"\n*PageSize A4/A4: \"\"\n*CloseUI: *PageSize\n"
                        "*OpenUI *VXDuplex/Two-sided: PickOne\n*DefaultVXDuplex: None\n"
                        "*VXDuplex None/Off: \"\"\n*VXDuplex DuplexNoTumble/Long Edge: \"\"\n"
                        "*CloseUI: *VXDuplex\n*OpenUI *InputSlot/Tray: PickOne\n*DefaultInputSlot: Auto\n"
                        "*InputSlot Auto/Auto: \"\"\n*InputSlot Tray1/Tray 1: \"\"\n*CloseUI: *InputSlot\n";
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader reader{data, size};
  ipp_t* answer = ippNew();
  const ipp_state_t state = ippReadIO(&reader, ReadFromMemory, 1, nullptr, answer);
  if (state != IPP_STATE_DATA) {
    ippDelete(answer);
    return 0;
  }
  orlix::ServerFetchRequest request;
  request.address = "printserver.example:631";
  request.queue = "Orlix_X7500";
  request.bidiFolder = "/nonexistent/bidi/";
  request.cacheFolder = "/nonexistent/cache/";
  request.ppdLocation = "/etc/cups/ppd/Orlix_X7500.ppd";
  if (size > 0 && (data[size - 1] & 1)) request.ppdPath = QueuePpdPath();

  orlix::ServerSections sections = orlix::SectionsFromPrinterAttributes(answer, request);
  ippDelete(answer);

  const std::string text = orlix::BidiDataText(sections);
  for (const auto& [key, wide] : sections) {
    const std::string bytes = orlix::WideToSectionBytes(wide);
    if (bytes.size() > orlix::kMaxSectionBytes) continue;
    orlix::SectionReadResult back = orlix::ReadSectionFromText(text, key);
    FUZZ_CHECK(back.outcome == orlix::SectionReadResult::Outcome::kComplete && back.bytes == bytes,
               "a section of the answer does not read back from the bidi data text");
    if (key == "TrayInfo") FUZZ_CHECK(orlix::ParseTrayText(wide), "the tray section does not parse");
    if (key == "TonerInfo") FUZZ_CHECK(orlix::ParseTonerText(wide), "the toner section does not parse");
    if (key == "PpdDefaults") FUZZ_CHECK(orlix::ParseCountedPairs(wide), "the defaults section does not parse");
    if (key == "PresetsList")
      FUZZ_CHECK(orlix::ParseCountedStrings(wide, 1023, false), "the preset names do not parse");
    orlix::ParseServerFacts(wide);
    orlix::ParseServerFeatures(wide);
  }
  return 0;
}
