// Encryption of job-note values that presets remember. Values are never
// stored in the clear: when encryption is unavailable the result is empty.
#pragma once

#include <optional>
#include <string>

namespace orlix {

// The value encrypted for storage (Base64 text), or nullopt on failure.
std::optional<std::string> EncryptPresetValue(const std::string& plain);
// The stored text decrypted, or nullopt when it cannot be decrypted.
std::optional<std::string> DecryptPresetValue(const std::string& stored);

}  // namespace orlix
