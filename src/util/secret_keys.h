// Which settings hold secrets, so that no diagnostic, log line or summary
// shows their values: by name (password, passwd, passcode, passphrase, the
// word PIN, the password keys of user authentication) and by what a model
// knows (job notes whose flags make them secret).
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace orlix {

// True when the key names a secret by itself, with or without its leading
// '*': it contains password, passwd, passcode or passphrase (any case), or
// PIN as a word ("UserPIN", "PinCode", "VX_PIN_Entry"; not "Spinner" or
// "Mapping"), or it is a password key of user authentication
// ("VXUserAuthPwd", "Resume", "DeptPassword").
bool IsSecretKeyName(std::string_view key);

// What is shown in place of a secret value of `characters` characters.
std::string MaskedSecret(std::size_t characters);
// The same for a UTF-8 value (its characters counted, not its bytes).
std::string MaskedSecretOf(std::string_view utf8);

// The keys a model marks as secret, beside those secret by name.
class SecretKeys {
 public:
  // `key` with or without its leading '*'.
  void Add(std::string_view key);
  bool IsSecret(std::string_view key) const;

 private:
  std::set<std::string, std::less<>> keys_;  // without '*'
};

}  // namespace orlix
