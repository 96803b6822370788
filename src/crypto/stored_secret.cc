// Stored-secret encryption on Nettle (PBKDF2-HMAC-SHA1, AES-128-CBC).
#include "crypto/stored_secret.h"

#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/pbkdf2.h>

#include <sys/random.h>

#include <cstring>
#include <mutex>

#include "crypto/base64.h"
#include "crypto/key_config.h"
#include "crypto/secure_wipe.h"
#include "util/log.h"

namespace orlix {
namespace {

constexpr size_t kBlock = 16;

// Joins step and message with ": " into one error-level log line.
void Report(std::string_view step, std::string_view what) {
  LogLine(LogLevel::kError, std::string(step) + ": " + std::string(what));
}

// Adapts aes128 to the function type Nettle's CBC routines take, which receive the context as a
// void pointer.
void EncryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
  aes128_encrypt(static_cast<const aes128_ctx*>(ctx), length, dst, src);
}

void DecryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
  aes128_decrypt(static_cast<const aes128_ctx*>(ctx), length, dst, src);
}

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool IsUtf8(std::span<const uint8_t> s) {
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t c = s[i];
    size_t extra;
    uint32_t value;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xc2 && c <= 0xdf) {
      // Lead bytes C0 and C1 are excluded because they can only encode overlong two-byte values.
      // Lead bytes F5 and up are excluded because they would exceed U+10FFFF.
      extra = 1, value = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      extra = 2, value = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      extra = 3, value = c & 0x07;
    } else {
      return false;
    }
    // The lead byte must be followed by extra more bytes, so the remaining count s.size() - i must
    // exceed extra. A lead byte at the very end fails.
    if (s.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xc0) != 0x80) return false;
      value = value << 6 | (s[i + k] & 0x3f);
    }
    // Example: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9 and passes. E0 80 80 gives 0, below 0x800
    // (overlong); ED A0 80 gives 0xD800 (surrogate); F4 90 80 80 gives 0x110000. All three are
    // rejected.
    if ((extra == 2 && value < 0x800) || (extra == 3 && value < 0x10000) || value > 0x10ffff ||
        (value >= 0xd800 && value <= 0xdfff)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// The key of the passphrase used last. Every stored secret of a print is
// sealed with the one passphrase of the key material, and its derivation
// (1000 rounds) for each value cost more than the rest of the panel's work.
class DerivedKeyCache {
 public:
  // Wipes the cached passphrase and key when the static cache is destroyed.
  ~DerivedKeyCache() {
    SecureWipe(passphrase_);
    SecureWipe(key_, sizeof key_);
  }
  void KeyOf(std::string_view passphrase, uint8_t (&out)[kStoredSecretKeySize]) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Derives only when the passphrase differs from the cached one, so repeated calls with one
    // passphrase reuse the key without new rounds.
    if (!valid_ || passphrase != passphrase_) {
      SecureWipe(passphrase_);
      passphrase_.assign(passphrase);
      // The key's label ("znviNdh") only names it; it does not enter the
      // derivation.
      pbkdf2_hmac_sha1(passphrase.size(), reinterpret_cast<const uint8_t*>(passphrase.data()),
                       kStoredSecretIterations, std::strlen(kStoredSecretSalt),
                       reinterpret_cast<const uint8_t*>(kStoredSecretSalt), sizeof key_, key_);
      valid_ = true;
    }
    // The key is copied out while the lock is held, so a concurrent call with another passphrase
    // cannot replace it mid-copy.
    std::memcpy(out, key_, sizeof key_);
  }

 private:
  std::mutex mutex_;
  bool valid_ = false;
  std::string passphrase_;
  uint8_t key_[kStoredSecretKeySize] = {};
};

DerivedKeyCache& DerivedKeys() {
  static DerivedKeyCache cache;
  return cache;
}

}  // namespace

std::optional<std::string> CryptStoredSecret(std::string_view text, std::string_view passphrase,
                                             std::span<const uint8_t, 16> vector, bool encrypt) {
  // 1. The bytes to work on.
  std::vector<uint8_t> input;
  if (encrypt) {
    // Room for the padding up front, so no copy of the value is left behind
    // in a freed buffer.
    input.reserve(text.size() + kBlock);
    input.assign(text.begin(), text.end());
  } else {
    std::optional<std::vector<uint8_t>> decoded = Base64DecodeStrict(text);
    if (!decoded) {
      Report("cdsaDecrypt", "stored value is not Base64");
      return std::nullopt;
    }
    input = std::move(*decoded);
    // An empty input is rejected because valid ciphertext always holds at least one padding block.
    if (input.empty() || input.size() % kBlock != 0) {
      Report("cdsaDecrypt", "stored value is not a whole number of blocks");
      return std::nullopt;
    }
  }

  // 2. The key.
  uint8_t key_bytes[kStoredSecretKeySize];
  DerivedKeys().KeyOf(passphrase, key_bytes);
  aes128_ctx key{};
  uint8_t chain[kBlock];
  // The CBC routines update the vector in place. Working on the copy in chain leaves the caller's
  // span unchanged.
  std::memcpy(chain, vector.data(), kBlock);

  // 3. The cipher, PKCS #7 padding.
  std::optional<std::string> result;
  if (encrypt) {
    // Example: 5 bytes gain 11 bytes of 0x0B, and 16 bytes gain a full block of 0x10. Padding is
    // always present, so decryption can always strip it.
    const size_t pad = kBlock - input.size() % kBlock;
    input.resize(input.size() + pad, static_cast<uint8_t>(pad));
    aes128_set_encrypt_key(&key, key_bytes);
    std::vector<uint8_t> cipher(input.size());
    cbc_encrypt(&key, EncryptBlocks, kBlock, chain, input.size(), cipher.data(), input.data());
    result = Base64Encode(cipher);
  } else {
    aes128_set_decrypt_key(&key, key_bytes);
    std::vector<uint8_t> plain(input.size());
    cbc_decrypt(&key, DecryptBlocks, kBlock, chain, input.size(), plain.data(), input.data());
    // The input holds at least one block, so back() exists. The last byte must be 1 to 16, and
    // that many trailing bytes must all equal it.
    const uint8_t pad = plain.back();
    bool padded = pad >= 1 && pad <= kBlock;
    // The loop starts at the first padding byte. When pad is out of range, padded is already false
    // and the loop does not run.
    for (size_t i = plain.size() - (padded ? pad : 0); padded && i < plain.size(); ++i) {
      padded = plain[i] == pad;
    }
    if (!padded) {
      Report("cdsaDecrypt", "bad padding (wrong passphrase or vector?)");
    } else {
      plain.resize(plain.size() - pad);
      if (!IsUtf8(plain)) {
        Report("cdsaDecrypt", "decrypted value is not UTF-8");
      } else {
        result.emplace(plain.begin(), plain.end());
      }
    }
    // The plaintext is wiped whether or not it was accepted; result holds its own copy.
    SecureWipe(plain);
  }
  SecureWipe(input);
  SecureWipe(&key, sizeof key);
  SecureWipe(key_bytes, sizeof key_bytes);
  return result;
}

std::optional<std::string> EncryptStoredSecretWithFreshVector(std::string_view text, std::string_view passphrase) {
  uint8_t vector[kBlock];
  // With flags 0, getrandom blocks only until the random pool is initialised. A short read counts
  // as failure.
  if (::getrandom(vector, sizeof vector, 0) != static_cast<ssize_t>(sizeof vector)) {
    Report("cdsaEncrypt", "no random vector");
    return std::nullopt;
  }
  std::optional<std::string> cipher = CryptStoredSecret(text, passphrase, std::span<const uint8_t, 16>(vector), true);
  if (!cipher) return std::nullopt;
  // 16 bytes encode to exactly 24 Base64 characters, ending in "==", which is the fixed offset
  // DecryptVersionedStoredSecret splits at.
  return kStoredSecretVersionPrefix + Base64Encode(std::span<const uint8_t>(vector, sizeof vector)) + *cipher;
}

std::optional<std::string> DecryptVersionedStoredSecret(std::string_view text, std::string_view passphrase) {
  // The prefix, the vector's 24 Base64 characters, then the ciphertext's.
  constexpr size_t kVectorChars = 24;
  // The prefix is removed without a check. The caller in this file passes only text that starts
  // with it.
  text.remove_prefix(std::strlen(kStoredSecretVersionPrefix));
  // The text must be longer than 24 characters so that at least one ciphertext character follows.
  // A vector part that decodes to anything but 16 bytes is rejected below.
  std::optional<std::vector<uint8_t>> vector =
      text.size() > kVectorChars ? Base64DecodeStrict(text.substr(0, kVectorChars)) : std::nullopt;
  if (!vector || vector->size() != kBlock) {
    Report("cdsaDecrypt", "stored value has no vector");
    return std::nullopt;
  }
  return CryptStoredSecret(text.substr(kVectorChars), passphrase, std::span<const uint8_t, 16>(vector->data(), kBlock),
                           false);
}

}  // namespace orlix

std::optional<std::string> CSSMCreateCryptoString(const char* text, const char* passphrase,
                                                  bool encrypt) {
  const char* step = encrypt ? "cdsaEncrypt" : "cdsaDecrypt";
  if (passphrase == nullptr) {
    orlix::Report("DeriveKey", "no passphrase");
    return std::nullopt;
  }
  if (text == nullptr) {
    if (!encrypt) {
      orlix::Report(step, "no stored value");
      return std::nullopt;
    }
    text = "";
  }
  // New values carry their own vector, so reading one needs no key file;
  // storing one does: without the administrator's key material a secret is
  // not stored at all, never under the built-in passphrase alone.
  if (!encrypt && std::string_view(text).rfind(orlix::kStoredSecretVersionPrefix, 0) == 0)
    return orlix::DecryptVersionedStoredSecret(text, passphrase);
  std::shared_ptr<const orlix::KeyConfig> keys = orlix::CurrentKeyConfig();
  if (!keys->secret_iv) {
    orlix::Report(step, "no secret_iv in the key material");
    return std::nullopt;
  }
  // New values always get a fresh random vector. secret_iv only decides whether storing is allowed
  // at all.
  if (encrypt) return orlix::EncryptStoredSecretWithFreshVector(text, passphrase);
  // Old-form values are decrypted under the fixed vector of the key material.
  return orlix::CryptStoredSecret(text, passphrase, *keys->secret_iv, false);
}

std::optional<std::string> VXCFCreateEncryptedString(const char* plain, const char* passphrase) {
  // A null plain becomes empty here, so encryption never fails for lack of text.
  return CSSMCreateCryptoString(plain ? plain : "", passphrase, true);
}

std::optional<std::string> VXCFCreateDecryptedString(const char* encoded, const char* passphrase) {
  return CSSMCreateCryptoString(encoded, passphrase, false);
}

std::string VXCFBase64CreateEncodedString(std::span<const uint8_t> data) {
  return orlix::Base64Encode(data);
}

std::optional<std::vector<uint8_t>> VXCFBase64CreateDecodedData(const char* text) {
  if (text == nullptr) return std::nullopt;
  return orlix::Base64DecodeStrict(text);
}
