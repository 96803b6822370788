// Twofish-256 ECB driven through the candidate calling convention.
#include "crypto/run_cipher.h"

#include <cstdint>

#include "crypto/secure_wipe.h"
#include "crypto/twofish.h"

int RunCipher(int decrypt, const unsigned char* key32, const unsigned char* in, int length,
              unsigned char* out) {
  // The length is in bytes and must be whole 16-byte blocks. Zero passes and returns 0 with
  // nothing written.
  if (key32 == nullptr || length < 0 || length % 16 != 0) return -1;
  if (length > 0 && (in == nullptr || out == nullptr)) return -1;
  // 0x0fffffff * 8 = 0x7ffffff8 still fits an int, so the bit count below cannot overflow.
  if (length > 0x0fffffff) return -1;  // the bit count must fit an int

  keyInstance key;
  cipherInstance cipher;
  int result = -1;
  // With null material, makeKey schedules an all-zero 256-bit key. The real words are filled in
  // next, and reKey then builds the schedule again. The one schedule also serves blockDecrypt.
  if (makeKey(&key, orlix::kTwofishDirEncrypt, orlix::kTwofishMaxKeyBits, nullptr) ==
          orlix::kTwofishOk &&
      cipherInit(&cipher, orlix::kTwofishModeEcb, nullptr) == orlix::kTwofishOk) {
    for (int w = 0; w < 8; ++w) {
      // Each word is little-endian, and reKey unpacks it in the same order, so the cipher key
      // bytes are key32 exactly.
      key.key32[w] = static_cast<uint32_t>(key32[4 * w]) |
                     static_cast<uint32_t>(key32[4 * w + 1]) << 8 |
                     static_cast<uint32_t>(key32[4 * w + 2]) << 16 |
                     static_cast<uint32_t>(key32[4 * w + 3]) << 24;
    }
    if (reKey(&key) == orlix::kTwofishOk) {
      const int bits = length * 8;
      int done = decrypt ? blockDecrypt(&cipher, &key, in, bits, out)
                         : blockEncrypt(&cipher, &key, in, bits, out);
      // The block calls return the number of bits processed or a status code. Only the full count
      // counts as success.
      result = done == bits ? 0 : -1;
    }
  }
  // The key schedule is wiped on every path, whether or not the cipher ran.
  orlix::SecureWipe(&key, sizeof key);
  return result;
}
