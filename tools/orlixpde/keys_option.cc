// The --keys FILE option.
#include "keys_option.h"

#include <cstdio>
#include <cstring>

#include "crypto/key_config.h"

namespace orlixpde {

bool TakeKeysOption(int argc, char** argv, int* i, int* exit_code, std::string* path_out) {
  const char* arg = argv[*i];
  const char* path = nullptr;
  if (std::strcmp(arg, "--keys") == 0) {
    // A trailing --keys sets exit 2 but returns true and leaves *i unchanged.
    if (*i + 1 >= argc) {
      std::fprintf(stderr, "orlixpde: --keys needs a FILE\n");
      *exit_code = 2;
      return true;
    }
    path = argv[++*i];
  } else if (std::strncmp(arg, "--keys=", 7) == 0) {
    path = arg + 7;
  } else {
    return false;
  }
  // In both forms *i ends on the argument after FILE.
  ++*i;
  if (path_out != nullptr) *path_out = path;
  std::string error;
  // A load failure still returns true with *path_out set; callers tell it by *exit_code.
  if (!orlix::UseKeyFile(path, &error)) {
    std::fprintf(stderr, "orlixpde: %s\n", error.c_str());
    *exit_code = 2;
  }
  return true;
}

}  // namespace orlixpde
