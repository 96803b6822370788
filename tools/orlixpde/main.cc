// orlixpde: command-line front end of the driver; dispatches to subcommands.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "subcommand.h"
#include "util/log.h"

namespace orlixpde {
namespace {

std::vector<Subcommand>& Registry() {
  static std::vector<Subcommand> registry;
  return registry;
}

void PrintUsage(FILE* out) {
  std::fprintf(out,
               "Usage: orlixpde COMMAND [OPTIONS]...\n"
               "Client side of the Orlix print server driver: reads a queue's PPD,\n"
               "checks option choices against its constraints and builds job tickets.\n\n"
               "Commands:\n");
  // The name column as wide as the longest name: every summary starts in
  // the same column.
  int width = 0;
  for (const Subcommand& c : Subcommands()) width = std::max(width, static_cast<int>(std::strlen(c.name)));
  for (const Subcommand& c : Subcommands()) std::fprintf(out, "  %-*s  %s\n", width, c.name, c.summary);
  std::fprintf(out,
               "\nRun 'orlixpde COMMAND --help' for a command's options and exit codes.\n");
}

// With ORLIXPDE_LOG=stderr the log lines go to standard error, each after
// the monotonic clock's reading in milliseconds ("12345.678 line"): a run
// can then be timed step by step against another process's clock.
class TimedStderrSink : public orlix::LogSink {
 public:
  void Write(orlix::LogLevel, std::string_view line) override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "%lld.%03ld %.*s\n", static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000,
                 (now.tv_nsec / 1000) % 1000, static_cast<int>(line.size()), line.data());
  }
};

}  // namespace

Registrar::Registrar(Subcommand command) { Registry().push_back(command); }

const std::vector<Subcommand>& Subcommands() {
  std::vector<Subcommand>& r = Registry();
  std::sort(r.begin(), r.end(),
            [](const Subcommand& a, const Subcommand& b) { return std::strcmp(a.name, b.name) < 0; });
  return r;
}

}  // namespace orlixpde

int main(int argc, char** argv) {
  using orlixpde::Subcommands;
  static orlixpde::TimedStderrSink stderr_sink;
  if (const char* log = std::getenv("ORLIXPDE_LOG"); log != nullptr && std::strcmp(log, "stderr") == 0) {
    orlix::SetLogSink(&stderr_sink);
  }
  if (argc < 2) {
    orlixpde::PrintUsage(stderr);
    return 2;
  }
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
    orlixpde::PrintUsage(stdout);
    return 0;
  }
  if (!std::strcmp(argv[1], "--version")) {
    std::puts("orlixpde 0.1.0");
    return 0;
  }
  for (const auto& c : Subcommands()) {
    if (!std::strcmp(argv[1], c.name)) return c.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "orlixpde: unknown command '%s'\nRun 'orlixpde --help' for the list.\n", argv[1]);
  return 2;
}
