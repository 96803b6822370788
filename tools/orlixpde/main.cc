// orlixpde: command-line front end of the driver; dispatches to subcommands.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "subcommand.h"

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
