#include "serverdata/published_server_data.h"

#include <cups/cups.h>
#include <unistd.h>

// libcups 2.4 marks its PPD API deprecated; the queue's PPD is what the driver
// reads, so it stays in use.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <ctime>
#include <vector>

#include "serverdata/job_completion.h"
#include "serverdata/ppd_file_ptr.h"
#include "serverdata/section_chunks.h"
#include "util/log.h"

namespace orlix {

namespace {

constexpr std::size_t kMaxIdLength = 64;
constexpr std::size_t kMaxReasonLength = 200;

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view IdOf(std::string_view line) { return line.substr(0, line.find(' ')); }

PublishedServerDataProbe& InstalledProbe() {
  static PublishedServerDataProbe probe = nullptr;
  return probe;
}

}  // namespace

std::string PublishedAnswerLine(std::string_view id, bool ok, std::string_view reason) {
  if (id.empty() || id.size() > kMaxIdLength) return {};
  for (char c : id) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) return {};
  }
  std::string line(id);
  if (ok) return line + " ok";
  line += " error ";
  for (std::size_t i = 0; i < reason.size() && i < kMaxReasonLength; ++i) {
    const auto byte = static_cast<unsigned char>(reason[i]);
    line += byte >= 0x20 && byte != 0x7F ? reason[i] : ' ';
  }
  return line;
}

std::string MergePublishedAnswers(std::string_view previous, std::string_view line) {
  std::string merged(line);
  merged += '\n';
  std::size_t kept = 1;
  const std::string_view id = IdOf(line);
  for (std::string_view old : Lines(previous)) {
    if (kept >= kPublishedAnswersKept) break;
    if (IdOf(old) == id) continue;
    merged.append(old) += '\n';
    ++kept;
  }
  return merged;
}

namespace {

// The answer to `id`; `answers_read` tells whether the PPD could be read
// (no answers at all counts as read; a copy cut short does not).
PublishedServerData ReadAnswer(ppd_file_t* ppd, std::string_view id, bool* answers_read) {
  PublishedServerData result;
  const SectionReadResult answers = ReadSectionFromPpd(ppd, kPublishedAnswersSection);
  *answers_read = answers.outcome == SectionReadResult::Outcome::kComplete ||
                  (ppd != nullptr && answers.outcome == SectionReadResult::Outcome::kMissing);
  if (answers.outcome != SectionReadResult::Outcome::kComplete || id.empty()) return result;
  for (std::string_view line : Lines(answers.bytes.view())) {
    if (IdOf(line) != id) continue;
    const std::string_view rest = line.substr(std::min(line.size(), id.size() + 1));
    if (rest == "ok") {
      const SectionReadResult data = ReadSectionFromPpd(ppd, kPublishedDataSection);
      // A copy cut short while the print system rewrote the PPD: ask again.
      if (data.outcome != SectionReadResult::Outcome::kComplete) {
        *answers_read = false;
        return result;
      }
      result.state = PublishedServerData::State::kData;
      result.text = std::string(data.bytes.view());
      return result;
    }
    result.state = PublishedServerData::State::kError;
    result.text = rest.rfind("error ", 0) == 0 ? std::string(rest.substr(6)) : std::string(rest);
    if (result.text.empty()) result.text = "the print server's data could not be fetched";
    return result;
  }
  return result;
}

}  // namespace

PublishedServerData ReadPublishedServerData(ppd_file_t* ppd, std::string_view id) {
  bool answers_read = false;
  return ReadAnswer(ppd, id, &answers_read);
}

std::string ReadLastPublishedServerData(ppd_file_t* ppd) {
  const SectionReadResult data = ReadSectionFromPpd(ppd, kPublishedDataSection);
  if (data.outcome != SectionReadResult::Outcome::kComplete) return {};
  return std::string(data.bytes.view());
}

PublishedServerData ProbePrintSystemForServerData(const std::string& queue, int job_id, std::string_view id) {
  PublishedServerData result;
  if (job_id <= 0) return result;
  const JobStatus status = QueryJobStatus(job_id);
  // Pending, held or processing (or the server could not be asked): the
  // answer is not in the PPD yet.
  if (status.state < IPP_JSTATE_STOPPED) return result;
  const std::string destination = status.queue.empty() ? queue : status.queue;
  // Always a new copy: a copy kept from an earlier download would be taken
  // as current when both fall within the same second.
  char path[1024] = "";
  time_t modified = 0;
  bool answers_read = false;
  if (cupsGetPPD3(CUPS_HTTP_DEFAULT, destination.c_str(), &modified, path, sizeof path) == HTTP_STATUS_OK &&
      path[0] != '\0') {
    PpdFilePtr ppd = OpenPpdFile(path);
    result = ReadAnswer(ppd.get(), id, &answers_read);
    ::unlink(path);
  }
  if (result.state != PublishedServerData::State::kPending) return result;
  // No copy, or one cut short: ask again.
  if (!answers_read && status.state == IPP_JSTATE_COMPLETED) return result;
  // The job ended, its answer is not there: it never will be.
  result.state = PublishedServerData::State::kError;
  result.text = status.message.empty() ? "the queue's command processor did not answer the request (job " +
                                             std::to_string(job_id) + ")"
                                       : status.message;
  return result;
}

void SetPublishedServerDataProbe(PublishedServerDataProbe probe) { InstalledProbe() = probe; }

PublishedServerData ProbePublishedServerData(const std::string& queue, std::string_view id) {
  PublishedServerDataProbe probe = InstalledProbe();
  return probe != nullptr ? probe(queue, id) : PublishedServerData{};
}

}  // namespace orlix
