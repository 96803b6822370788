// Encryption of stored secrets (job-note values remembered with presets):
// PBKDF2-HMAC-SHA1 (1000 iterations, salt "grainMix") turns the passphrase
// into an AES-128 key; the value's UTF-8 bytes are encrypted with AES-128-CBC
// and PKCS #7 padding.
//
// Two stored forms:
// - new values: "$2$" + Base64 of a fresh random 16-byte vector + Base64 of
//   the ciphertext. Equal values give different strings, so no table of
//   common values (four-digit PINs) reads them.
// - the older form, still read: Base64 of the ciphertext under the fixed
//   vector `secret_iv` of the key material. "$" is not Base64, so the forms
//   never mix up.
//
// Null results are failures; each is reported through the log sink.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Encrypts plain (null counts as empty) into the new form.
std::optional<std::string> VXCFCreateEncryptedString(const char* plain, const char* passphrase);
// Decrypts either form back into the value.
std::optional<std::string> VXCFCreateDecryptedString(const char* encoded, const char* passphrase);
// Both directions. Fails (null) when the passphrase is null, the key
// material has no `secret_iv` (encrypting, or reading the old form), the
// text is not valid Base64 of whole blocks, the padding is wrong or the
// result is not UTF-8.
std::optional<std::string> CSSMCreateCryptoString(const char* text, const char* passphrase,
                                                  bool encrypt);

// Standard Base64 of data, no line breaks.
std::string VXCFBase64CreateEncodedString(std::span<const uint8_t> data);
// The bytes of strict Base64 text; null for a null text or invalid Base64.
std::optional<std::vector<uint8_t>> VXCFBase64CreateDecodedData(const char* text);

namespace orlix {

inline constexpr unsigned kStoredSecretIterations = 1000;
inline constexpr char kStoredSecretSalt[] = "grainMix";
inline constexpr size_t kStoredSecretKeySize = 16;

inline constexpr char kStoredSecretVersionPrefix[] = "$2$";

// The new form of `text`, with a fresh random vector.
std::optional<std::string> EncryptStoredSecretWithFreshVector(std::string_view text, std::string_view passphrase);
// The value of a new-form text (starting with the prefix).
std::optional<std::string> DecryptVersionedStoredSecret(std::string_view text, std::string_view passphrase);

// The old form's conversion with the vector given explicitly.
std::optional<std::string> CryptStoredSecret(std::string_view text, std::string_view passphrase,
                                             std::span<const uint8_t, 16> vector, bool encrypt);

}  // namespace orlix
