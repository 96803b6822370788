// Stored secrets as a preset file holds them. The first input byte chooses
// the form: the stored Base64 text as read from disk, or the plaintext
// blocks, encrypted here with the derived key, so that the padding and text
// checks after decryption are reached. A value that decrypts must encrypt
// and decrypt back to itself.
#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/pbkdf2.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/base64.h"
#include "crypto/stored_secret.h"
#include "fuzz_support.h"

namespace {

constexpr std::uint8_t kVector[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                      0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
constexpr char kPassphrase[] = "fuzz passphrase";

void EncryptBlocks(const void* ctx, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
  aes128_encrypt(static_cast<const aes128_ctx*>(ctx), length, dst, src);
}

// The raw blocks encrypted the way a stored secret is, without padding.
std::string Seal(std::vector<std::uint8_t> blocks) {
  static const aes128_ctx key = [] {
    std::uint8_t bytes[orlix::kStoredSecretKeySize];
    pbkdf2_hmac_sha1(std::strlen(kPassphrase), reinterpret_cast<const std::uint8_t*>(kPassphrase),
                     orlix::kStoredSecretIterations, std::strlen(orlix::kStoredSecretSalt),
                     reinterpret_cast<const std::uint8_t*>(orlix::kStoredSecretSalt), sizeof bytes,
                     bytes);
    aes128_ctx ctx;
    aes128_set_encrypt_key(&ctx, bytes);
    return ctx;
  }();
  std::uint8_t chain[16];
  std::memcpy(chain, kVector, sizeof chain);
  std::vector<std::uint8_t> sealed(blocks.size());
  cbc_encrypt(&key, EncryptBlocks, 16, chain, blocks.size(), sealed.data(), blocks.data());
  return orlix::Base64Encode(sealed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 4096) return 0;
  std::string stored;
  if (data[0] & 1) {
    std::vector<std::uint8_t> blocks(data + 1, data + size);
    blocks.resize((blocks.size() + 15) / 16 * 16);
    if (blocks.empty()) return 0;
    stored = Seal(std::move(blocks));
  } else {
    stored.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  }
  std::span<const std::uint8_t, 16> vector(kVector);
  std::optional<std::string> value = orlix::CryptStoredSecret(stored, kPassphrase, vector, false);
  if (!value) return 0;
  std::optional<std::string> sealed = orlix::CryptStoredSecret(*value, kPassphrase, vector, true);
  FUZZ_CHECK(sealed.has_value(), "a decrypted value does not encrypt again");
  std::optional<std::string> back = orlix::CryptStoredSecret(*sealed, kPassphrase, vector, false);
  FUZZ_CHECK(back && *back == *value, "a value changes on an encrypt and decrypt");
  return 0;
}
