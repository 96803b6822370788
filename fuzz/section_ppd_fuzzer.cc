// Server-data sections among a queue's PPD attributes, as the print system
// stores the "PPD:" messages of a filter: the first input line names the
// section, the rest is the PPD text, opened with libcups. A section that
// decodes completely must encode into messages that, stored the way the
// scheduler stores them, decode to the same bytes. The same text is read as
// the administrator's customization lines too.
#include <cups/ppd.h>

#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "ppd_text.h"
#include "serverdata/customization_text.h"
#include "serverdata/ppd_file_ptr.h"
#include "serverdata/section_chunks.h"
#include "serverdata/section_data.h"
#include "serverdata/wide_text.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

using orlix::SectionReadResult;

void CheckRoundTrip(const std::string& key, std::string_view bytes) {
  if (!orlix::IsValidSectionKey(key) || bytes.size() > orlix::kMaxSectionBytes) return;
  std::string messages = orlix::FormatPpdUpdateMessages(key, orlix::EncodeSectionChunks(bytes));
  orlix::PpdFilePtr stored = orlix_fuzz::OpenPpdText(orlix_fuzz::PpdWithMessages(messages));
  FUZZ_CHECK(stored != nullptr, "libcups cannot read the stored section");
  SectionReadResult back = orlix::ReadSectionFromPpd(stored.get(), key);
  FUZZ_CHECK(back.outcome == SectionReadResult::Outcome::kComplete,
             "a stored section does not decode completely");
  FUZZ_CHECK(back.bytes == bytes, "a stored section decodes to other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [head, rest] = orlix_fuzz::SplitFirstLine(orlix_fuzz::AsText(data, size));
  std::string key = head.empty() || head.size() > 64 || head.find('\0') != std::string_view::npos
                        ? std::string("VXDriverPreference")
                        : std::string(head);

  // The customization lines as the model collects them.
  std::optional<std::string> customization = orlix::DecodeDmtInjection(rest);
  if (customization) {
    FUZZ_CHECK(!customization->empty(), "an empty customization was returned");
    orlix::Utf8ToWide(*customization);
  }

  orlix::PpdFilePtr ppd = orlix_fuzz::OpenPpdText(rest);
  if (ppd == nullptr) return 0;
  SectionReadResult result = orlix::ReadSectionFromPpd(ppd.get(), key);
  std::size_t count = 99;
  std::optional<std::string> flat = ppdxReadData(ppd.get(), key.c_str(), &count);
  if (result.outcome != SectionReadResult::Outcome::kOutOfMemory) {
    FUZZ_CHECK(flat && *flat == result.bytes && count == flat->size(),
               "the flat reader disagrees with the section reader");
  }
  if (result.outcome == SectionReadResult::Outcome::kComplete) CheckRoundTrip(key, result.bytes);
  return 0;
}
