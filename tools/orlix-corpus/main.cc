// orlix-corpus: parses a corpus of PPD files with our parser, each one in a
// watched worker process, and fails on any crash, sanitizer report, leak or
// hang. Files the parser refuses are fine: most PPDs are not ours, and the
// errors they report (what an Orlix PPD would have and they lack) are counted
// the way `orlixpde check` prints them.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "util/log.h"
#include "worker_pool.h"

namespace {

using orlix::corpus::Engine;
using orlix::corpus::FileResult;
using orlix::corpus::PoolOptions;
using orlix::corpus::Verdict;

// Printed whole to stdout by -h/--help. The exit codes it lists are the ones main returns: 2 from
// UsageError and an unreadable list, 1 when any result is not Passed.
constexpr char kUsage[] =
    "Usage: orlix-corpus [OPTION]... (--list FILE | PPD...)\n"
    "Parse every PPD given, each in a watched worker process, and report a\n"
    "verdict per file: valid or invalid (both pass), or crash, sanitizer, leak,\n"
    "hang or misreport (failures; misreport: a PPD without the vendor version\n"
    "keyword that came out valid with nothing reported missing).\n"
    "\n"
    "Options:\n"
    "  --list FILE        read the PPD paths from FILE, one per line; relative\n"
    "                     paths are taken from FILE's folder\n"
    "  --jobs N           worker processes (default: the number of CPUs)\n"
    "  --timeout SECONDS  time limit for one file (default 60)\n"
    "  --engine NAME      'orlix' (default); 'libcups', for speed; 'compare',\n"
    "                     our model of each file's vendor form against libcups'\n"
    "                     and against its CR LF and lone CR copies (a file\n"
    "                     that differs other than by a named rule fails); or\n"
    "                     'faults', a stand-in that fails as each file asks\n"
    "                     (\"fault: X\", X one of crash, leak, overflow, hang,\n"
    "                     stderr, invalid, misreport), to show that every kind\n"
    "                     of failure is caught\n"
    "  --no-leak-check    do not look for leaks\n"
    "  --leak-check-every N  files between two leak checks (default 32); a\n"
    "                     leak found is traced to its file by parsing the files\n"
    "                     since the last check again, one check each\n"
    "  --report FILE      write every file's check report to FILE\n"
    "  --quiet            no progress lines\n"
    "  -h, --help         show this help and exit\n"
    "\n"
    "The last line is 'N passed, N failed'.\n"
    "Exit status: 0 no failure, 1 a file failed, 2 usage error or unreadable list.\n";

// Parse-time diagnostics of 18,000 PPDs do not belong in the system log.
class DiscardingLogSink : public orlix::LogSink {
 public:
  // Drops every message at every level. Workers are forked while this sink is installed, so they
  // inherit it too.
  void Write(orlix::LogLevel, std::string_view) override {}
};

// Returns 2 so that main can end with `return UsageError(...)` in one step.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "orlix-corpus: %s\nTry 'orlix-corpus --help'.\n", message.c_str());
  return 2;
}

// Appends to `paths` rather than replacing it, so several --list options and plain PPD arguments
// add up.
bool ReadList(const std::string& list, std::vector<std::string>& paths) {
  std::ifstream in(list);
  if (!in) return false;
  std::string folder;
  // The folder keeps its trailing slash. For example, list "lists/a.txt" and line "x.ppd" give
  // "lists/x.ppd". A list name with no slash leaves relative lines relative to the current
  // directory.
  if (auto slash = list.rfind('/'); slash != std::string::npos) folder = list.substr(0, slash + 1);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // Absolute lines are kept as they are. Blank lines were skipped above.
    paths.push_back(line[0] == '/' ? line : folder + line);
  }
  return true;
}

// The rules a comparison report names ("rule NAME" lines).
std::vector<std::string> RuleNames(const std::string& report) {
  std::vector<std::string> names;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("rule ", 0) == 0) names.push_back(line.substr(5));
  return names;
}

// The names of the errors a check report records, once each.
std::set<std::string> ErrorNames(const std::string& report) {
  std::set<std::string> names;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("error ", 0) != 0) continue;
    std::istringstream fields(line);
    std::string word, code, name;
    // Takes the third whitespace field. "error 12 PPDErr_X keyword=K fatal" gives "PPDErr_X". The
    // set keeps a file that reports the same error twice from being counted twice.
    fields >> word >> code >> name;
    names.insert(name);
  }
  return names;
}

// `results` is indexed in parallel with `paths`, as ParseAll returns one result per path in the
// same order.
void WriteReport(const std::string& file, const std::vector<std::string>& paths,
                 const std::vector<FileResult>& results) {
  std::ofstream out(file);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const FileResult& r = results[i];
    out << "### " << paths[i] << "\n";
    if (orlix::corpus::Passed(r.verdict)) {
      out << r.report;
      if (!r.detail.empty())
        out << "stderr:\n" << r.detail << (r.detail.back() == '\n' ? "" : "\n");
    } else {
      out << "FAILED " << orlix::corpus::VerdictName(r.verdict) << "\n" << r.detail << "\n";
    }
  }
  // The stream's state reflects any failed open or write. A failure here is printed but does not
  // change the exit status.
  if (!out) std::fprintf(stderr, "orlix-corpus: cannot write '%s'\n", file.c_str());
}

// At most `lines` lines of `text`.
std::string Head(const std::string& text, int lines) {
  std::size_t end = 0;
  for (int i = 0; i < lines && end != std::string::npos; ++i) {
    end = text.find('\n', end == 0 ? 0 : end + 1);
  }
  if (end == std::string::npos) return text;
  return text.substr(0, end + 1) + "  [...]\n";
}

void PrintSummary(const std::vector<std::string>& paths, const std::vector<FileResult>& results,
                  const PoolOptions& options, double wall_seconds) {
  std::map<Verdict, std::size_t> verdicts;
  std::map<std::string, std::size_t> errors;
  std::map<std::string, std::size_t> rules;
  std::size_t identical = 0;
  // Slow-file ranking sorts these indexes, leaving paths and results in their original order.
  std::vector<std::size_t> order(paths.size());
  double parse_seconds = 0;
  long long bytes = 0;
  std::size_t with_stderr = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const FileResult& r = results[i];
    ++verdicts[r.verdict];
    parse_seconds += r.seconds;
    // Counts files per error name, the way the header describes `orlixpde check` output being
    // tallied.
    for (const std::string& name : ErrorNames(r.report)) ++errors[name];
    const std::vector<std::string> named = RuleNames(r.report);
    for (const std::string& name : named) ++rules[name];
    // Only a passing comparison that named no rule matched libcups exactly.
    if (options.engine == Engine::kCompare && orlix::corpus::Passed(r.verdict) && named.empty()) ++identical;
    if (orlix::corpus::Passed(r.verdict) && !r.detail.empty()) ++with_stderr;
    struct stat info;
    // File size comes from the file system. A path that cannot be stat'ed adds nothing to the byte
    // total.
    if (::stat(paths[i].c_str(), &info) == 0) bytes += info.st_size;
    order[i] = i;
  }

  std::size_t failed = 0;
  int shown = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (orlix::corpus::Passed(results[i].verdict)) continue;
    ++failed;
    // `shown` keeps counting past 20, so it ends up equal to `failed`. The "more failures" line
    // uses it to give the count beyond the first 20 printed.
    if (++shown > 20) continue;
    std::printf("FAILED %s: %s\n%s\n", orlix::corpus::VerdictName(results[i].verdict),
                paths[i].c_str(), Head(results[i].detail, 60).c_str());
  }
  if (shown > 20) std::printf("... and %d more failures (see the report)\n", shown - 20);

  // parse_seconds sums the per-file times of all workers, so the rate is per worker. For example,
  // 500 MB over 100 s of summed parsing prints 5.0 MB/s. The ternary guards against dividing by
  // zero when nothing took measurable time.
  std::printf(
      "corpus: %zu files, %.0f MB, %.1f s wall with %d workers (%s parser%s); "
      "%.1f s parsing, %.1f MB/s per worker\n",
      paths.size(), static_cast<double>(bytes) / 1e6, wall_seconds, options.jobs,
      options.engine == Engine::kOrlix     ? "our"
      : options.engine == Engine::kLibcups ? "libcups"
      : options.engine == Engine::kCompare ? "comparing our"
                                           : "stand-in",
      options.leak_check && orlix::corpus::LeakCheckAvailable() ? ", leak checks" : "",
      parse_seconds, parse_seconds > 0 ? static_cast<double>(bytes) / 1e6 / parse_seconds : 0.0);
  std::printf("corpus: verdicts:");
  for (auto [verdict, count] : verdicts)
    std::printf(" %s %zu", orlix::corpus::VerdictName(verdict), count);
  std::printf("\n");
  if (with_stderr)
    std::printf("corpus: %zu files wrote to stderr while parsing (see the report)\n", with_stderr);
  for (auto& [name, count] : errors)
    std::printf("corpus: %s reported by %zu files\n", name.c_str(), count);
  if (options.engine == Engine::kCompare) {
    std::printf("corpus: %zu files with the same model as libcups' (no rule needed)\n", identical);
    for (auto& [name, count] : rules)
      std::printf("corpus: rule %s: %zu files\n", name.c_str(), count);
  }
  // Sorts by descending parse time. min(3, size) keeps a corpus of one or two files in range.
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return results[a].seconds > results[b].seconds; });
  for (std::size_t i = 0; i < std::min<std::size_t>(3, order.size()); ++i) {
    std::printf("corpus: slowest %.2f s %s\n", results[order[i]].seconds, paths[order[i]].c_str());
  }
  // Every file counts as passed or failed, so the two numbers add up to the file count.
  std::printf("%zu passed, %zu failed\n", paths.size() - failed, failed);
}

}  // namespace

int main(int argc, char** argv) {
  PoolOptions options;
  // sysconf can return -1 or 0, and then one worker is used.
  long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
  options.jobs = cpus > 0 ? static_cast<int>(cpus) : 1;
  std::vector<std::string> paths;
  std::string report;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Consumes the next argument when there is one, moving `i` past it. It returns null at the end
    // of argv, so an option given last is reported as missing its value.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--list") {
      const char* list = value();
      if (!list) return UsageError("option '--list' needs a FILE");
      if (!ReadList(list, paths)) {
        std::fprintf(stderr, "orlix-corpus: cannot read '%s': %s\n", list, std::strerror(errno));
        return 2;
      }
    } else if (arg == "--jobs") {
      const char* n = value();
      // atoi gives 0 for a non-number such as "x", which the check rejects. A leading number is
      // accepted, so "4x" means 4.
      options.jobs = n ? std::atoi(n) : 0;
      if (options.jobs < 1) return UsageError("option '--jobs' needs a number above 0");
    } else if (arg == "--timeout") {
      const char* n = value();
      // atof behaves the same way for the timeout. Fractions such as 0.5 are allowed.
      options.timeout_seconds = n ? std::atof(n) : 0;
      if (options.timeout_seconds <= 0)
        return UsageError("option '--timeout' needs SECONDS above 0");
    } else if (arg == "--engine") {
      const char* name = value();
      if (name && !std::strcmp(name, "orlix")) {
        options.engine = Engine::kOrlix;
      } else if (name && !std::strcmp(name, "libcups")) {
        options.engine = Engine::kLibcups;
      } else if (name && !std::strcmp(name, "compare")) {
        options.engine = Engine::kCompare;
      } else if (name && !std::strcmp(name, "faults")) {
        options.engine = Engine::kFaults;
      } else {
        return UsageError("option '--engine' needs 'orlix', 'libcups', 'compare' or 'faults'");
      }
    } else if (arg == "--no-leak-check") {
      options.leak_check = false;
    } else if (arg == "--leak-check-every") {
      const char* n = value();
      options.leak_check_every = n ? std::atoi(n) : 0;
      if (options.leak_check_every < 1)
        return UsageError("option '--leak-check-every' needs a number above 0");
    } else if (arg == "--report") {
      const char* file = value();
      if (!file) return UsageError("option '--report' needs a FILE");
      report = file;
    } else if (arg == "--quiet") {
      options.progress_seconds = 0;
    } else if (arg == "--") {
      // Everything after "--" is a path, even if it starts with '-'.
      for (++i; i < argc; ++i) paths.emplace_back(argv[i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + arg);
    } else {
      paths.push_back(arg);
    }
  }
  // Checked after all options, so a list that held only blank lines also ends here with status 2.
  if (paths.empty()) return UsageError("no PPD given");

  DiscardingLogSink quiet;
  // Installed before ParseAll forks its workers so that they inherit it. It is removed again while
  // `quiet` is still in scope, so the log never keeps a pointer to it.
  orlix::SetLogSink(&quiet);
  auto start = std::chrono::steady_clock::now();
  std::vector<FileResult> results = orlix::corpus::ParseAll(paths, options);
  // Wall time covers only the pool run, not argument parsing or reporting.
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  orlix::SetLogSink(nullptr);

  // The report is written before the summary, so the summary's "see the report" lines point to a
  // file that already exists.
  if (!report.empty()) WriteReport(report, paths, results);
  PrintSummary(paths, results, options, wall);
  bool any_failed = std::any_of(results.begin(), results.end(), [](const FileResult& r) {
    return !orlix::corpus::Passed(r.verdict);
  });
  // The same Passed test as the summary's, so status 1 goes with a nonzero "failed" count.
  return any_failed ? 1 : 0;
}
