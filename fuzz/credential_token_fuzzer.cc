// The credential token a filter receives and unpacks. The first input byte
// chooses the form: a token text as it arrives (Base64 and all layers), or
// the envelope bytes, encrypted here under the master key so that the
// envelope checks and the inner layer are reached. A token that unpacks
// must pack again into one that unpacks to the same credentials.
#include <cstring>
#include <string>
#include <vector>

#include "crypto/base64.h"
#include "crypto/credential_token.h"
#include "crypto/key_config.h"
#include "crypto/run_cipher.h"
#include "fuzz_support.h"

namespace {

constexpr std::uint8_t kMasterKey[32] = {
    0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe, 0x2b, 0x73, 0xae, 0xf0, 0x85, 0x7d, 0x77, 0x81,
    0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61, 0x08, 0xd7, 0x2d, 0x98, 0x10, 0xa3, 0x09, 0x14, 0xdf, 0xf4};

void InstallKeys() {
  static bool done = [] {
    orlix::KeyConfig keys;
    keys.master_key.emplace();
    std::memcpy(keys.master_key->data(), kMasterKey, sizeof kMasterKey);
    orlix::SetCurrentKeyConfig(std::make_shared<const orlix::KeyConfig>(keys));
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InstallKeys();
  if (size == 0) return 0;
  std::string token;
  if (data[0] & 1) {
    std::vector<std::uint8_t> envelope(data + 1, data + size);
    envelope.resize((envelope.size() + 15) / 16 * 16);
    if (envelope.empty() || envelope.size() > 4096) return 0;
    std::vector<std::uint8_t> sealed(envelope.size());
    if (RunCipher(0, kMasterKey, envelope.data(), static_cast<int>(envelope.size()), sealed.data()) != 0)
      return 0;
    token = orlix::Base64Encode(sealed);
  } else {
    token.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  }

  std::optional<orlix::Credentials> unpacked =
      orlix::UnpackCredentialToken(token, std::span<const std::uint8_t, 32>(kMasterKey));

  // The C entry point the filter calls answers the same.
  char* user = nullptr;
  char* password = nullptr;
  char* domain = nullptr;
  UAL_DomainType type = 0;
  unsigned char guid[16];
  int status = token.find('\0') == std::string::npos
                   ? UAL_UnpackAndDecrypt(token.c_str(), &user, &password, &domain, &type, guid)
                   : -1;
  if (status == 0) {
    FUZZ_CHECK(unpacked.has_value(), "the C entry point accepted a token the reader refused");
    FUZZ_CHECK(unpacked->user.find('\0') != std::string::npos || unpacked->user == user,
               "the C entry point gave another user");
  } else {
    FUZZ_CHECK(user == nullptr && password == nullptr && domain == nullptr,
               "a refused token left buffers behind");
  }
  AUTH_freeBuffer(&user);
  AUTH_freeBuffer(&password);
  AUTH_freeBuffer(&domain);

  if (unpacked) {
    std::optional<std::string> again =
        orlix::PackCredentialToken(*unpacked, std::span<const std::uint8_t, 32>(kMasterKey));
    FUZZ_CHECK(again.has_value(), "unpacked credentials do not pack again");
    std::optional<orlix::Credentials> back =
        orlix::UnpackCredentialToken(*again, std::span<const std::uint8_t, 32>(kMasterKey));
    FUZZ_CHECK(back && back->user == unpacked->user && back->password == unpacked->password &&
                   back->domain == unpacked->domain && back->type == unpacked->type &&
                   back->guid == unpacked->guid,
               "credentials change on a pack and unpack");
  }
  return 0;
}
