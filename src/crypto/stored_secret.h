// Encryption of stored secrets (job-note values remembered with presets):
// PBKDF2-HMAC-SHA1 (1000 iterations, salt "grainMix") turns the passphrase
// into an AES-128 key; the value's UTF-8 bytes are encrypted with AES-128-CBC,
// PKCS #7 padding and the fixed vector `secret_iv` of the key material, and
// the ciphertext is stored as Base64 without line breaks.
//
// Null results are failures; each is reported through the log sink.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Encrypts plain (null counts as empty) into its Base64 form.
std::optional<std::string> VXCFCreateEncryptedString(const char* plain, const char* passphrase);
// Decrypts the Base64 form back into the value.
std::optional<std::string> VXCFCreateDecryptedString(const char* encoded, const char* passphrase);
// Both directions, with the stored-secret vector of the current key material.
// Fails (null) when the vector is missing, the passphrase is null, the text
// is not valid Base64 of whole blocks, the padding is wrong or the result is
// not UTF-8.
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

// The same conversion with the vector given explicitly.
std::optional<std::string> CryptStoredSecret(std::string_view text, std::string_view passphrase,
                                             std::span<const uint8_t, 16> vector, bool encrypt);

}  // namespace orlix
