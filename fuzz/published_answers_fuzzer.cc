// The answers a queue's command processor publishes in the queue's PPD for
// desktops that ask for the print server's data through the queue: the
// first input line is a request id, the rest the answers published before.
// The merged list must put the new answer first, keep the id once and at
// most the list's length of lines; stored the way the scheduler stores the
// processor's messages, it must give the request's own answer back. The
// rest is also read as a whole PPD, as a client reads whatever it downloads.
#include <cups/ppd.h>

#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "ppd_text.h"
#include "serverdata/published_server_data.h"
#include "serverdata/section_chunks.h"
#include "serverdata/section_data.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

using orlix::PublishedServerData;

std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string StoredSection(const char* key, std::string_view bytes) {
  return orlix::FormatPpdUpdateMessages(key, orlix::EncodeSectionChunks(bytes));
}

void CheckMergedAnswer(std::string_view id, std::string_view previous, bool ok, std::string_view reason) {
  const std::string line = orlix::PublishedAnswerLine(id, ok, reason);
  if (line.empty()) return;
  FUZZ_CHECK(line.find('\n') == std::string::npos, "an answer line holds a line break");
  const std::string merged = orlix::MergePublishedAnswers(previous, line);
  FUZZ_CHECK(merged.rfind(line + "\n", 0) == 0, "the new answer is not the first line");
  std::size_t lines = 0;
  std::size_t own = 0;
  for (std::string_view each : LinesOf(merged)) {
    if (each.empty()) continue;
    ++lines;
    if (each.substr(0, each.find(' ')) == id) ++own;
  }
  FUZZ_CHECK(lines <= orlix::kPublishedAnswersKept, "more answers kept than the list holds");
  FUZZ_CHECK(own == 1, "the request's id is not in the list exactly once");

  if (merged.size() > orlix::kMaxSectionBytes) return;
  const std::string data = "TonerInfo\n";
  orlix::PpdFilePtr ppd = orlix_fuzz::OpenPpdText(orlix_fuzz::PpdWithMessages(
      StoredSection(orlix::kPublishedDataSection, data) + StoredSection(orlix::kPublishedAnswersSection, merged)));
  FUZZ_CHECK(ppd != nullptr, "libcups cannot read the stored answers");
  const PublishedServerData answer = orlix::ReadPublishedServerData(ppd.get(), id);
  if (ok) {
    FUZZ_CHECK(answer.state == PublishedServerData::State::kData && answer.text == data,
               "an ok answer does not give the published data");
  } else {
    FUZZ_CHECK(answer.state == PublishedServerData::State::kError && !answer.text.empty(),
               "an error answer is not read as an error");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [id, rest] = orlix_fuzz::SplitFirstLine(orlix_fuzz::AsText(data, size));
  CheckMergedAnswer(id, rest, (size & 1) == 0, rest.substr(0, 300));

  orlix::PpdFilePtr ppd = orlix_fuzz::OpenPpdText(rest);
  if (ppd == nullptr) return 0;
  const PublishedServerData answer = orlix::ReadPublishedServerData(ppd.get(), id);
  if (answer.state == PublishedServerData::State::kError) {
    FUZZ_CHECK(!answer.text.empty(), "an error answer without a reason");
  }
  orlix::ReadLastPublishedServerData(ppd.get());
  return 0;
}
