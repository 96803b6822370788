// `orlixpde print` of a document until it reports the job completed, beside
// `lp` of the same document until the print system has completed its job,
// on the same queue of a running CUPS sandbox (scripts/bench-cups starts
// it). Runs alternate which one goes first; prints the medians and ratio.
// Then where the time goes: runs of `orlixpde print` with its log on
// standard error (ORLIXPDE_LOG=stderr: each step's line carries the
// monotonic clock), the median time from the start of the process to each
// step; and for `lp` the time until it exits and until its job is seen
// completed (polled every millisecond).
// usage: print_timings QUEUE DOCUMENT ORLIXPDE KEY-FILE [RUNS]
#include <cups/cups.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "serverdata/job_completion.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Report(const char* name, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::printf("%-40s median %7.1f ms  min %7.1f  max %7.1f  (n=%zu)\n", name, Median(v), v.front(), v.back(),
              v.size());
}

// Runs `argv` with its standard output (and, with `with_stderr`, its
// standard error) into `out` (when given); the exit status, or -1. `exited`
// gets the time the process was seen to end.
int Run(const std::vector<std::string>& args, std::string* out, bool with_stderr = false,
        Clock::time_point* exited = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipefd[2];
  if (::pipe(pipefd) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
  if (with_stderr) posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipefd[1]);
  char buffer[4096];
  ssize_t n;
  std::string text;
  while ((n = ::read(pipefd[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipefd[0]);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  if (exited != nullptr) *exited = Clock::now();
  if (out != nullptr) *out = text;
  return WEXITSTATUS(status);
}

// lp, then the job's state every 5 ms until it ended; -1 unless completed.
double PlainLp(const std::string& queue, const std::string& document) {
  const auto start = Clock::now();
  std::string out;
  if (Run({"lp", "-d", queue, document}, &out) != 0) return -1;
  // "request id is QUEUE-ID (1 file(s))"
  const std::size_t at = out.find(queue + "-");
  if (at == std::string::npos) return -1;
  const int job = std::atoi(out.c_str() + at + queue.size() + 1);
  for (;;) {
    const int state = orlix::QueryJobStatus(job).state;
    if (state == IPP_JSTATE_COMPLETED) return Ms(Clock::now() - start);
    if (state >= IPP_JSTATE_STOPPED || Clock::now() - start > std::chrono::seconds(60)) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// orlixpde print, which returns once the job completed; -1 when it failed.
double Ours(const std::string& orlixpde, const std::string& keys, const std::string& queue,
            const std::string& document) {
  const auto start = Clock::now();
  std::string out;
  if (Run({orlixpde, "print", "-d", queue, "--keys", keys, "--timeout", "60", document}, &out) != 0) {
    std::fprintf(stderr, "print_timings: orlixpde print failed: %s\n", out.c_str());
    return -1;
  }
  return Ms(Clock::now() - start);
}

// A step's name without the job id ("print job 12 submitted" -> "print job
// submitted").
std::string StepName(std::string line) {
  std::string name;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(line[i])) && i > 0 && line[i - 1] == ' ') {
      while (i + 1 < line.size() && line[i + 1] != ' ') ++i;
      ++i;  // the blank after the number
      continue;
    }
    name += line[i];
  }
  return name;
}

// The steps of one traced `orlixpde print` run: name and milliseconds
// since the process was started, in order; the exit last. Empty on failure.
std::vector<std::pair<std::string, double>> TracedRun(const std::string& orlixpde, const std::string& keys,
                                                      const std::string& queue, const std::string& document) {
  ::setenv("ORLIXPDE_LOG", "stderr", 1);
  const auto start = Clock::now();
  Clock::time_point exited;
  std::string out;
  const int status = Run({orlixpde, "print", "-d", queue, "--keys", keys, "--timeout", "60", document}, &out, true,
                         &exited);
  ::unsetenv("ORLIXPDE_LOG");
  std::vector<std::pair<std::string, double>> steps;
  if (status != 0) return steps;
  const double origin = std::chrono::duration<double, std::milli>(start.time_since_epoch()).count();
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string text = line.substr(blank + 1);
    if (text.rfind("print: ", 0) != 0 && text.rfind("print path: ", 0) != 0 && text.rfind("panel: ", 0) != 0) continue;
    steps.emplace_back(StepName(text), std::atof(line.c_str()) - origin);
  }
  steps.emplace_back("process exited", Ms(exited - start));
  return steps;
}

void ReportSteps(const std::vector<std::vector<std::pair<std::string, double>>>& runs) {
  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> at, step;
  for (const auto& run : runs) {
    double previous = 0;
    for (const auto& [name, ms] : run) {
      if (at.find(name) == at.end()) order.push_back(name);
      at[name].push_back(ms);
      step[name].push_back(ms - previous);
      previous = ms;
    }
  }
  std::printf("%-44s %10s %10s  (medians of %zu runs)\n", "orlixpde print, step", "at ms", "step ms", runs.size());
  for (const std::string& name : order) {
    std::printf("%-44s %10.1f %10.1f\n", name.c_str(), Median(at[name]), Median(step[name]));
  }
}

// lp: until it exits, and until its job is seen completed (1 ms polls).
bool LpSteps(const std::string& queue, const std::string& document, double* exited_ms, double* completed_ms) {
  const auto start = Clock::now();
  Clock::time_point exited;
  std::string out;
  if (Run({"lp", "-d", queue, document}, &out, false, &exited) != 0) return false;
  const std::size_t at = out.find(queue + "-");
  if (at == std::string::npos) return false;
  const int job = std::atoi(out.c_str() + at + queue.size() + 1);
  for (;;) {
    const int state = orlix::QueryJobStatus(job).state;
    if (state == IPP_JSTATE_COMPLETED) break;
    if (state >= IPP_JSTATE_STOPPED || Clock::now() - start > std::chrono::seconds(60)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  *exited_ms = Ms(exited - start);
  *completed_ms = Ms(Clock::now() - start);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: print_timings QUEUE DOCUMENT ORLIXPDE KEY-FILE [RUNS]\n");
    return 2;
  }
  const std::string queue = argv[1], document = argv[2], orlixpde = argv[3], keys = argv[4];
  const int runs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 10;
  // One of each first (caches, the first PPD copy).
  if (PlainLp(queue, document) < 0 || Ours(orlixpde, keys, queue, document) < 0) return 1;
  std::vector<double> lp, ours;
  for (int i = 0; i < runs; ++i) {
    for (int k = 0; k < 2; ++k) {
      const bool plain = (i + k) % 2 == 0;
      const double ms = plain ? PlainLp(queue, document) : Ours(orlixpde, keys, queue, document);
      if (ms < 0) return 1;
      (plain ? lp : ours).push_back(ms);
    }
  }
  Report("lp until the job completed", lp);
  Report("orlixpde print until completed", ours);
  std::printf("ratio orlixpde print / lp: %.2f (goal: at most 1.5)\n", Median(ours) / Median(lp));

  std::printf("\nWhere the time goes\n");
  std::vector<std::vector<std::pair<std::string, double>>> traced;
  std::vector<double> lp_exit, lp_done;
  for (int i = 0; i < runs; ++i) {
    auto steps = TracedRun(orlixpde, keys, queue, document);
    if (steps.empty()) return 1;
    traced.push_back(std::move(steps));
    double exited = 0, completed = 0;
    if (!LpSteps(queue, document, &exited, &completed)) return 1;
    lp_exit.push_back(exited);
    lp_done.push_back(completed);
  }
  ReportSteps(traced);
  std::printf("%-44s %10.1f\n%-44s %10.1f   (medians of %d runs)\n", "lp exited", Median(lp_exit),
              "lp's job seen completed (1 ms polls)", Median(lp_done), runs);
  return 0;
}
