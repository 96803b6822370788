// The key file an administrator writes. Whatever it holds, the loader either
// gives key material or an error naming the source and line, and the only
// text of the file an error may repeat is the name on that line, and only
// when it looks like a name (the values are secrets).
#include <set>
#include <string>
#include <vector>

#include "crypto/key_config.h"
#include "fuzz_support.h"

namespace {

std::string_view Trim(std::string_view text) {
  const char* blanks = " \t\r\n\v\f";
  std::size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// Line `number` (from 1) of `text`.
std::string_view Line(std::string_view text, std::size_t number) {
  for (std::size_t i = 1; i < number; ++i) {
    std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) return {};
    text.remove_prefix(lf + 1);
  }
  return text.substr(0, text.find('\n'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = orlix_fuzz::AsText(data, size);
  std::string error;
  std::optional<orlix::KeyConfig> keys = orlix::KeyConfig::Parse(text, "keys.conf", &error);
  if (keys) {
    FUZZ_CHECK(error.empty(), "a parsed key file left an error");
    keys->JobNoteKey(size % 256, 16);
    keys->JobNoteVector(size % 96);
    return 0;
  }

  // "keys.conf:N: " and then a fixed message, possibly with the line's name.
  FUZZ_CHECK(error.rfind("keys.conf:", 0) == 0, "an error that does not name the file");
  std::size_t colon = error.find(": ", 10);
  FUZZ_CHECK(colon != std::string::npos, "an error without a line number");
  std::size_t number = std::stoul(error.substr(10, colon - 10));
  std::string what = error.substr(colon + 2);
  std::string_view line = Trim(Line(text, number));
  std::string name(Trim(line.substr(0, line.find('='))));

  static const std::set<std::string> kFixed = {
      "expected \"name = value\"", "missing name before '='", "unknown name",
      "master_key must be 64 hex digits", "jobnote_keys must be 416 hex digits",
      "jobnote_ivs must be 160 hex digits", "secret_iv must be 32 hex digits"};
  static const std::set<std::string> kNames = {"master_key", "jobnote_keys", "jobnote_ivs",
                                               "secret_iv", "secret_passphrase"};
  if (kFixed.count(what)) return 0;
  if (kNames.count(name) && (what == name + " given twice" || what == name + " has no value"))
    return 0;
  bool plain = !name.empty() && name.size() <= 32 &&
               name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_") ==
                   std::string::npos;
  FUZZ_CHECK(plain && what == "unknown name '" + name + "'",
             "an error message repeats text of the key file other than a plain name");
  return 0;
}
