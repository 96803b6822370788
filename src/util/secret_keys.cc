#include "util/secret_keys.h"

#include <array>

namespace orlix {
namespace {

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

std::string_view Bare(std::string_view key) {
  if (!key.empty() && key.front() == '*') key.remove_prefix(1);
  return key;
}

// "pin" as a word of the key: at a word start (start of key, after a
// non-letter, or an upper-case P) and not running on in lower case.
bool HasPinWord(std::string_view key, std::string_view folded) {
  for (std::size_t at = folded.find("pin"); at != std::string_view::npos; at = folded.find("pin", at + 1)) {
    bool starts = at == 0 || IsUpper(key[at]) || !(IsLower(key[at - 1]) || IsUpper(key[at - 1]));
    bool ends = at + 3 == key.size() || !IsLower(key[at + 3]);
    if (starts && ends) return true;
  }
  return false;
}

// The password notes of the job notes' special table, which their names do
// not all give away.
constexpr std::array<std::string_view, 3> kUserAuthenticationPasswords = {"VXUserAuthPwd", "Resume",
                                                                         "DeptPassword"};

}  // namespace

bool IsSecretKeyName(std::string_view key) {
  key = Bare(key);
  for (std::string_view known : kUserAuthenticationPasswords)
    if (key == known) return true;
  std::string folded(key);
  for (char& c : folded)
    if (IsUpper(c)) c = static_cast<char>(c - 'A' + 'a');
  for (std::string_view word : {"password", "passwd", "passcode", "passphrase"})
    if (folded.find(word) != std::string::npos) return true;
  return HasPinWord(key, folded);
}

std::string MaskedSecret(std::size_t characters) {
  return "(" + std::to_string(characters) + (characters == 1 ? " character)" : " characters)");
}

std::string MaskedSecretOf(std::string_view utf8) {
  std::size_t characters = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  return MaskedSecret(characters);
}

void SecretKeys::Add(std::string_view key) {
  key = Bare(key);
  if (!key.empty()) keys_.emplace(key);
}

bool SecretKeys::IsSecret(std::string_view key) const {
  return IsSecretKeyName(key) || keys_.count(Bare(key)) != 0;
}

}  // namespace orlix
