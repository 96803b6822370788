// The parse run on each corpus file, in a worker process. Engines: our
// option model (what the corpus test is for), libcups's PPD reader (a
// reference for speed and for which files are PPDs at all), and a stand-in
// that misbehaves on request, which shows that the watchdog catches each
// kind of failure.
#pragma once

#include <string>

namespace orlix::corpus {

struct ParseOutcome {
  bool valid = false;
  // What `orlixpde check` prints for the file: one line per recorded error,
  // then "valid" or "invalid"; each line ends with LF.
  std::string report;
  // Set when the file parsed without harm but its report is wrong; the
  // file then fails.
  std::string misreport;
};

enum class Engine { kOrlix, kLibcups, kFaults, kCompare };

// Parses the file at `path` completely and releases everything it built.
ParseOutcome ParseWithOrlix(const std::string& path);
ParseOutcome ParseWithLibcups(const std::string& path);
// Our model of the file's vendor form against libcups' reading of it, and
// against our own parse of the same copy with CR LF and lone CR line ends.
// The report names each rule by which the file differs on purpose ("rule
// NAME" lines); any other difference is a misreport.
ParseOutcome CompareWithLibcups(const std::string& path);
// Reads the file and does what its text asks: "fault: crash", "fault: leak",
// "fault: overflow" (a heap read past the end), "fault: hang", "fault: stderr"
// (writes a line there and passes), "fault: invalid", "fault: misreport";
// anything else is valid.
ParseOutcome ParseWithFaults(const std::string& path);

inline ParseOutcome Parse(Engine engine, const std::string& path) {
  switch (engine) {
    case Engine::kOrlix:
      return ParseWithOrlix(path);
    case Engine::kLibcups:
      return ParseWithLibcups(path);
    case Engine::kFaults:
      return ParseWithFaults(path);
    case Engine::kCompare:
      return CompareWithLibcups(path);
  }
  return {};
}

}  // namespace orlix::corpus
