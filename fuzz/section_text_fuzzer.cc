// Server-data sections in bidi data file text, as a filter writes them: the
// first input line names the section, the rest is the file's text. Both
// readers must agree, and a section that decodes completely must encode
// into lines that decode to the same bytes. The raw input bytes must also
// survive an encode and decode unchanged.
#include <string>

#include "fuzz_support.h"
#include "serverdata/section_chunks.h"
#include "serverdata/section_data.h"

namespace {

using orlix::SectionReadResult;

void CheckRoundTrip(const std::string& key, std::string_view bytes) {
  if (!orlix::IsValidSectionKey(key) || bytes.size() > orlix::kMaxSectionBytes) return;
  std::string lines = orlix::FormatBidiDataLines(key, orlix::EncodeSectionChunks(bytes));
  SectionReadResult back = orlix::ReadSectionFromText(lines, key);
  FUZZ_CHECK(back.outcome == SectionReadResult::Outcome::kComplete,
             "an encoded section does not decode completely");
  FUZZ_CHECK(back.bytes == bytes, "an encoded section decodes to other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [head, rest] = orlix_fuzz::SplitFirstLine(orlix_fuzz::AsText(data, size));
  std::string key = head.empty() || head.size() > 64 ? std::string("TonerInfo") : std::string(head);

  SectionReadResult result = orlix::ReadSectionFromText(rest, key);
  if (key.find('\0') == std::string::npos) {
    std::size_t count = 99;
    std::optional<std::string> flat = stringReadData(rest, key.c_str(), &count);
    if (!rest.empty() && result.outcome != SectionReadResult::Outcome::kOutOfMemory) {
      FUZZ_CHECK(flat && *flat == result.bytes && count == flat->size(),
                 "the flat reader disagrees with the section reader");
    }
  }
  if (result.outcome == SectionReadResult::Outcome::kComplete) CheckRoundTrip(key, result.bytes);
  CheckRoundTrip(key, rest);
  return 0;
}
