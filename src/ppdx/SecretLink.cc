#include "ppdx/SecretLink.h"

// The stored-secret cipher is being built beside the model; until it is
// wired in, nothing is encrypted and therefore nothing is stored.
namespace orlix {

std::optional<std::string> EncryptPresetValue(const std::string&) { return std::nullopt; }
std::optional<std::string> DecryptPresetValue(const std::string&) { return std::nullopt; }

}  // namespace orlix
