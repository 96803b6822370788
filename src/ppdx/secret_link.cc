#include "ppdx/secret_link.h"

#include "crypto/key_config.h"
#include "crypto/stored_secret.h"

// Every job note uses the one stored-secret passphrase of the key material.
namespace orlix {

std::optional<std::string> EncryptPresetValue(const std::string& plain) {
  std::shared_ptr<const KeyConfig> keys = CurrentKeyConfig();
  return VXCFCreateEncryptedString(plain.c_str(), keys->secret_passphrase.c_str());
}

std::optional<std::string> DecryptPresetValue(const std::string& stored) {
  std::shared_ptr<const KeyConfig> keys = CurrentKeyConfig();
  return VXCFCreateDecryptedString(stored.c_str(), keys->secret_passphrase.c_str());
}

}  // namespace orlix
