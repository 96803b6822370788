// Key material of the driver, read from a key file shared with the print
// server: the credential master key, the job-note key and vector blocks, and
// the vector and passphrase of stored secrets.
//
// File format: one "name = value" per line; blank lines and lines whose first
// non-blank character is '#' are ignored. Names:
//   master_key         64 hex digits (32 bytes)
//   jobnote_keys      416 hex digits (the 208-byte job-note key block)
//   jobnote_ivs       160 hex digits (the 80-byte job-note vector block)
//   secret_iv          32 hex digits (16 bytes)
//   secret_passphrase  text; optional, defaults to kDefaultSecretPassphrase
// Every key is optional in the file; an operation that needs a missing key
// fails. Error messages name the file and line, never a value.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orlix {

inline constexpr char kDefaultKeyFilePath[] = "/etc/orlixpde/keys.conf";
inline constexpr char kDefaultSecretPassphrase[] = "6E2A41D7-93B0-4C58-A1F4-2D7C95E0B813";

inline constexpr size_t kMasterKeySize = 32;
inline constexpr size_t kJobNoteKeyBlockSize = 208;
inline constexpr size_t kJobNoteVectorBlockSize = 80;
inline constexpr size_t kSecretVectorSize = 16;

struct KeyConfig {
  std::optional<std::array<uint8_t, kMasterKeySize>> master_key;
  std::optional<std::array<uint8_t, kJobNoteKeyBlockSize>> jobnote_keys;
  std::optional<std::array<uint8_t, kJobNoteVectorBlockSize>> jobnote_ivs;
  std::optional<std::array<uint8_t, kSecretVectorSize>> secret_iv;
  std::string secret_passphrase = kDefaultSecretPassphrase;

  KeyConfig() = default;
  KeyConfig(const KeyConfig&) = default;
  KeyConfig& operator=(const KeyConfig&) = default;
  ~KeyConfig();  // clears the key bytes

  // `length` bytes of the job-note key block from `offset`; empty when the
  // block is missing or the range does not fit.
  std::span<const uint8_t> JobNoteKey(size_t offset, size_t length) const;
  // The 16-byte job-note vector at `offset`; empty when missing or out of range.
  std::span<const uint8_t> JobNoteVector(size_t offset) const;

  // Parses key-file text. `source` names the text in error messages
  // ("<source>:<line>: ..."). On error returns nullopt and sets *error.
  static std::optional<KeyConfig> Parse(std::string_view text, std::string_view source,
                                        std::string* error);
  // Reads and parses the file at `path`; errors name the path. A file that
  // is not regular, belongs to someone other than root or this user, or is
  // writable by others (group writable counts unless the group is root) is
  // refused. One readable by every user, or by a group other than root and
  // lp, is read with a warning in *warning (logged when `warning` is null).
  static std::optional<KeyConfig> Load(const std::string& path, std::string* error, std::string* warning = nullptr);
};

// The process-wide key material the driver's operations use. Until one is
// installed, the first call reads kDefaultKeyFilePath; when that fails the
// failure is logged once and an empty configuration (no keys) is used. A
// refused file and a warning reach the user (NoticeUser).
std::shared_ptr<const KeyConfig> CurrentKeyConfig();

// Installs `config` as the current key material (null: read the default file
// again on next use). Returns the previous one.
std::shared_ptr<const KeyConfig> SetCurrentKeyConfig(std::shared_ptr<const KeyConfig> config);

// Loads `path` and installs it; on failure leaves the current configuration
// alone and sets *error (naming the path and line); a warning goes to the
// user (NoticeUser). For the `--keys FILE` option of the command-line tools.
bool UseKeyFile(const std::string& path, std::string* error);

// RAII: installs a configuration for the lifetime of the object (tests).
class ScopedKeyConfig {
 public:
  explicit ScopedKeyConfig(KeyConfig config)
      : previous_(SetCurrentKeyConfig(std::make_shared<const KeyConfig>(std::move(config)))) {}
  ~ScopedKeyConfig() { SetCurrentKeyConfig(std::move(previous_)); }
  ScopedKeyConfig(const ScopedKeyConfig&) = delete;
  ScopedKeyConfig& operator=(const ScopedKeyConfig&) = delete;

 private:
  std::shared_ptr<const KeyConfig> previous_;
};

}  // namespace orlix
