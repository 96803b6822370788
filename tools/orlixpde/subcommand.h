// Registry of the orlixpde subcommands. Each subcommand lives in its own
// file and registers itself with a static Registrar, so adding one touches
// no other file.
#pragma once

#include <string>
#include <vector>

namespace orlixpde {

struct Subcommand {
  const char* name;
  const char* summary;  // one line for `orlixpde --help`
  // argv[0] is the subcommand's name. Returns the process exit status:
  // 0 success, 1 a negative verdict or a missing item, 2 usage error or an
  // unreadable input.
  int (*run)(int argc, char** argv);
};

const std::vector<Subcommand>& Subcommands();

struct Registrar {
  explicit Registrar(Subcommand command);
};

}  // namespace orlixpde
