// Server data published through the queue's PPD, for desktops that reach
// the print server's queue over the network and never see its bidi folder.
//
// Besides writing the bidi data file, the queue's command processor stores
// with every fetch, as "PPD:" messages the print system applies when the job
// ends:
//   VXServerData         the bidi data file's text, as one section (only
//                        after a fetch that succeeded; the last good data
//                        stays otherwise)
//   VXServerDataAnswers  one line per recent request, newest first:
//                        "ID ok" or "ID error REASON"
// A client finds its request by the id it sent and, when the answer is "ok",
// reads the data published with it (or newer data of a later request).
#pragma once

#include <cups/ppd.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace orlix {

inline constexpr char kPublishedDataSection[] = "VXServerData";
inline constexpr char kPublishedAnswersSection[] = "VXServerDataAnswers";
// Requests remembered in the answers section: clients of one queue that ask
// at the same moment each find their own.
inline constexpr std::size_t kPublishedAnswersKept = 16;
// Largest bidi data text published (it grows the queue's PPD for everyone).
inline constexpr std::size_t kMaxPublishedDataBytes = 1024u * 1024u;

// The answers section after a request: `line` ("ID ok" / "ID error REASON")
// first, then the previous answers without an older line of the same id,
// at most kPublishedAnswersKept lines in all.
std::string MergePublishedAnswers(std::string_view previous, std::string_view line);

// "ID ok" or "ID error REASON" (REASON made printable, on one line); empty
// for an id that cannot stand in the list (empty, blanks, control
// characters, longer than 64 characters).
std::string PublishedAnswerLine(std::string_view id, bool ok, std::string_view reason);

struct PublishedServerData {
  enum class State {
    kPending,   // no answer for the id yet
    kData,      // `text` is the bidi data file text
    kError,     // `text` says why there is no data
  };
  State state = State::kPending;
  std::string text;
};

// The answer to request `id` in the queue's PPD.
PublishedServerData ReadPublishedServerData(ppd_file_t* ppd, std::string_view id);
// The last data published, whatever request brought it; empty when none.
std::string ReadLastPublishedServerData(ppd_file_t* ppd);

// Asks the print system for request `id`'s answer: the state of command job
// `job_id` and, once it ended, the answer in the PPD of the job's queue
// (`queue` when the job names none), downloaded afresh. A job that ended
// without an answer for the id gives kError with the job's message.
PublishedServerData ProbePrintSystemForServerData(const std::string& queue, int job_id, std::string_view id);

// The probe the panel's waits use: none by default (nothing is published
// without a print system); the CUPS host installs one for the job it sent.
using PublishedServerDataProbe = PublishedServerData (*)(const std::string& queue, std::string_view id);
void SetPublishedServerDataProbe(PublishedServerDataProbe probe);
PublishedServerData ProbePublishedServerData(const std::string& queue, std::string_view id);

}  // namespace orlix
