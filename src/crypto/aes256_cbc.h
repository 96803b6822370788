// AES-256 in cipher block chaining mode, as the job notes use it.
#pragma once

#include <nettle/aes.h>

namespace orlix {
inline constexpr int kAes256KeySize = 32;
inline constexpr int kAesBlockSize = 16;
}  // namespace orlix

class AES256CBC {
 public:
  AES256CBC() = default;
  virtual ~AES256CBC();
  AES256CBC(const AES256CBC&) = delete;
  AES256CBC& operator=(const AES256CBC&) = delete;

  // Sets the key (32 raw bytes) and the chaining block (16 raw bytes).
  // Only keyLength 32 and blockSize 16 are accepted; anything else, or a null
  // pointer, leaves the object without a key.
  void MakeKey(const char* key, const char* chain, int keyLength = 32, int blockSize = 16);

  // CBC over n bytes of in into out (which may be in). n must be a positive
  // multiple of 16 and the object must have a key, otherwise nothing is done.
  // The chaining block carries over to the next call.
  void Encrypt(const char* in, char* out, unsigned long n);
  void Decrypt(const char* in, char* out, unsigned long n);

  bool HasKey() const { return has_key_; }

  // Encrypts text with its terminating NUL (L = strlen + 1 bytes), padded to
  // the next multiple of 16 above L: with r = L mod 16, 16 - r bytes of value
  // 15 - r. On entry *outLength is the room in out; that many bytes are
  // cleared. On return *outLength is the ciphertext length. When the padded
  // text does not fit, only the whole blocks that fit are written (CBC makes
  // them the same as the first blocks of the full ciphertext). Does nothing
  // when any pointer is null.
  static void DoAES256Encrypt(const char* key32, const char* vector16, const char* text,
                              char* out, int* outLength);

  // Decrypts n bytes into out (room for n bytes) and sets *outLength to n; the
  // padding stays. When n is not a positive multiple of 16 nothing is
  // decrypted and *outLength is 0. Does nothing when any pointer is null.
  static void DoAES256Decrypt(const char* key32, const char* vector16, const char* in, int n,
                              char* out, int* outLength);

 private:
  aes256_ctx encrypt_key_{};
  aes256_ctx decrypt_key_{};
  unsigned char chain_[16] = {};
  bool has_key_ = false;
};
