// orlixpde keys: checks a key file and says which keys it holds.
#include <cstdio>
#include <cstring>
#include <string>

#include "crypto/key_config.h"
#include "keys_option.h"
#include "subcommand.h"

namespace {

// Loads a key file, either the default path or one given with --keys, without ever printing key
// values. It reports whether each of four keys is present and whether the secret passphrase
// differs from the built-in default. Run parses the options, loads the file with KeyConfig::Load
// and prints the table. It exits 1 when any of the four keys is missing.
void PrintHelp() {
  std::printf(
      "Usage: orlixpde keys [--keys FILE]\n"
      "Reads the key file (default %s) and lists which keys it holds;\n"
      "values are never shown.\n\n"
      "Exit status: 0 every key present, 1 a key missing,\n"
      "2 usage error or an unreadable or malformed file.\n",
      orlix::kDefaultKeyFilePath);
}

int Run(int argc, char** argv) {
  std::string path = orlix::kDefaultKeyFilePath;
  // i is advanced only by TakeKeysOption, which may also set path or an exit code. Any argument it
  // does not take is rejected.
  for (int i = 1; i < argc;) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      PrintHelp();
      return 0;
    }
    int exit_code = 0;
    if (orlixpde::TakeKeysOption(argc, argv, &i, &exit_code, &path)) {
      if (exit_code != 0) return exit_code;
      continue;
    }
    std::fprintf(stderr, "orlixpde keys: unknown option '%s'\n", argv[i]);
    return 2;
  }

  std::string error, warning;
  std::optional<orlix::KeyConfig> config = orlix::KeyConfig::Load(path, &error, &warning);
  // Load reports failure by returning no value and filling error. A warning may be filled even
  // when loading succeeds.
  if (!config) {
    std::fprintf(stderr, "orlixpde keys: %s\n", error.c_str());
    return 2;
  }
  if (!warning.empty()) std::fprintf(stderr, "orlixpde keys: warning: %s\n", warning.c_str());
  // present and names are parallel arrays, so each line reports the right key only while their
  // orders match.
  const bool present[] = {config->master_key.has_value(), config->jobnote_keys.has_value(),
                          config->jobnote_ivs.has_value(), config->secret_iv.has_value()};
  const char* names[] = {"master_key", "jobnote_keys", "jobnote_ivs", "secret_iv"};
  bool complete = true;
  std::printf("%s\n", path.c_str());
  for (size_t k = 0; k < std::size(names); ++k) {
    std::printf("  %-18s %s\n", names[k], present[k] ? "present" : "missing");
    complete = complete && present[k];
  }
  // The passphrase is reported but never counts toward the exit status.
  std::printf("  %-18s %s\n", "secret_passphrase",
              config->secret_passphrase == orlix::kDefaultSecretPassphrase ? "default" : "set");
  return complete ? 0 : 1;
}

orlixpde::Registrar reg({"keys", "check a key file and list the keys it holds", Run});

}  // namespace
