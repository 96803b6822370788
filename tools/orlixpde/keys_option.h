// The --keys FILE option shared by the subcommands that need key material.
#pragma once

#include <string>

namespace orlixpde {

// When argv[*i] is "--keys" (with a following FILE) or "--keys=FILE", loads
// FILE as the key material, advances *i past the option and returns true.
// On a missing argument or a bad file prints a message naming the path and
// line on stderr and sets *exit_code to 2. Sets *path (when not null) to
// FILE. Otherwise returns false.
bool TakeKeysOption(int argc, char** argv, int* i, int* exit_code, std::string* path = nullptr);

}  // namespace orlixpde
