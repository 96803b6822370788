// `orlixpde print` of a document until it reports the job completed, beside
// `lp` of the same document until the print system has completed its job,
// on the same queue of a running CUPS sandbox (scripts/bench-cups starts
// it). Runs alternate which one goes first; prints the medians and ratio.
// usage: print_timings QUEUE DOCUMENT ORLIXPDE KEY-FILE [RUNS]
#include <cups/cups.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// Runs `argv` with its standard output into `out` (when given); the exit
// status, or -1.
int Run(const std::vector<std::string>& args, std::string* out) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipefd[2];
  if (::pipe(pipefd) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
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
  return 0;
}
