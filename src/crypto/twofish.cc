// Twofish calling convention on Nettle's block cipher.
#include "crypto/twofish.h"

#include <nettle/cbc.h>

#include <cstring>

#include "crypto/secure_wipe.h"

namespace {

// Returns -1 for any non-hex character, including the terminating NUL.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ValidKeyLength(int bits) { return bits == 128 || bits == 192 || bits == 256; }

void EncryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
  twofish_encrypt(static_cast<const twofish_ctx*>(ctx), length, dst, src);
}

void DecryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
  twofish_decrypt(static_cast<const twofish_ctx*>(ctx), length, dst, src);
}

// inputLen counts bits and must be a whole number of blocks. Zero passes, and the block calls then
// return 0.
int CheckBlockCall(const cipherInstance* cipher, const keyInstance* key,
                   const unsigned char* input, int inputLen, const unsigned char* out) {
  if (cipher == nullptr || !cipher->initialised) return orlix::kTwofishBadCipherState;
  if (key == nullptr || !key->scheduled) return orlix::kTwofishBadKeyInstance;
  if (inputLen < 0 || inputLen % orlix::kTwofishBlockBits != 0) return orlix::kTwofishBadInputLen;
  if (inputLen > 0 && (input == nullptr || out == nullptr)) return orlix::kTwofishBadParams;
  return orlix::kTwofishOk;
}

}  // namespace

// Reads bits/4 hex digits; 256 bits means 64 digits into 8 words. d must hold bits/32 words, and
// dstTxt needs room for the digits plus a NUL.
int ParseHexDword(int bits, const char* srcTxt, uint32_t* d, char* dstTxt) {
  if (srcTxt == nullptr || d == nullptr || bits <= 0 || bits % 32 != 0) {
    return orlix::kTwofishBadKeyMat;
  }
  const int digits = bits / 4;
  for (int w = 0; w < bits / 32; ++w) d[w] = 0;
  for (int i = 0; i < digits; ++i) {
    int v = HexValue(srcTxt[i]);
    // On failure, d keeps the digits already parsed.
    if (v < 0) return orlix::kTwofishBadKeyMat;  // also stops at an early NUL
    // Digit pairs are bytes in text order; bytes fill each word from its low end.
    const int byte_in_word = (i / 2) % 4;
    // Example: in "01234567", '0' goes to shift 4 and '1' to shift 0, so byte 0 is 0x01; '2' and
    // '3' give byte 1 = 0x23. d[0] ends as 0x67452301.
    const int shift = byte_in_word * 8 + (i % 2 == 0 ? 4 : 0);
    d[i / 8] |= static_cast<uint32_t>(v) << shift;
  }
  if (dstTxt != nullptr) {
    std::memcpy(dstTxt, srcTxt, digits);
    dstTxt[digits] = '\0';
  }
  return 0;
}

int reKey(keyInstance* key) {
  if (key == nullptr || !ValidKeyLength(key->keyLen)) return orlix::kTwofishBadKeyInstance;
  uint8_t bytes[32];
  const int words = key->keyLen / 32;
  for (int w = 0; w < words; ++w) {
    // Little-endian unpacking reverses ParseHexDword's packing, so the bytes given to Nettle are
    // the hex pairs in text order.
    for (int b = 0; b < 4; ++b) bytes[4 * w + b] = static_cast<uint8_t>(key->key32[w] >> (8 * b));
  }
  // keyLen / 8 is 16, 24 or 32 bytes.
  twofish_set_key(&key->schedule, key->keyLen / 8, bytes);
  orlix::SecureWipe(bytes, sizeof bytes);
  key->scheduled = true;
  return orlix::kTwofishOk;
}

int makeKey(keyInstance* key, unsigned char direction, int keyLen, const char* keyMaterial) {
  if (key == nullptr) return orlix::kTwofishBadKeyInstance;
  // Cleared first, so every failing return leaves the key rejected by the block calls.
  key->scheduled = false;
  if (direction != orlix::kTwofishDirEncrypt && direction != orlix::kTwofishDirDecrypt) {
    return orlix::kTwofishBadKeyDir;
  }
  if (!ValidKeyLength(keyLen)) return orlix::kTwofishBadKeyMat;
  key->direction = direction;
  key->keyLen = keyLen;
  orlix::SecureWipe(key->key32, sizeof key->key32);
  orlix::SecureWipe(key->keyMaterial, sizeof key->keyMaterial);
  // With null material the words stay zero and the schedule is of an all-zero key. A caller can
  // then set key32 and call reKey.
  if (keyMaterial != nullptr &&
      ParseHexDword(keyLen, keyMaterial, key->key32, key->keyMaterial) != 0) {
    // Parsed words are wiped so a failed call leaves no partial key behind.
    orlix::SecureWipe(key->key32, sizeof key->key32);
    return orlix::kTwofishBadKeyMat;
  }
  return reKey(key);
}

int cipherInit(cipherInstance* cipher, unsigned char mode, const char* IV) {
  if (cipher == nullptr) return orlix::kTwofishBadParams;
  cipher->initialised = false;
  // The IV is zeroed first. CBC with a null IV starts from a zero chain, and ECB never reads the
  // IV.
  std::memset(cipher->IV, 0, sizeof cipher->IV);
  if (mode != orlix::kTwofishModeEcb && mode != orlix::kTwofishModeCbc) {
    return orlix::kTwofishBadCipherMode;
  }
  if (mode == orlix::kTwofishModeCbc && IV != nullptr) {
    uint32_t words[4];
    // The IV text is 32 hex digits. Its bytes land in text order through the same word unpacking
    // reKey uses.
    if (ParseHexDword(128, IV, words, nullptr) != 0) return orlix::kTwofishBadIvMat;
    for (int w = 0; w < 4; ++w) {
      for (int b = 0; b < 4; ++b) cipher->IV[4 * w + b] = static_cast<uint8_t>(words[w] >> (8 * b));
    }
  }
  cipher->mode = mode;
  cipher->initialised = true;
  return orlix::kTwofishOk;
}

int blockEncrypt(cipherInstance* cipher, keyInstance* key, const unsigned char* input,
                 int inputLen, unsigned char* outBuffer) {
  int status = CheckBlockCall(cipher, key, input, inputLen, outBuffer);
  if (status != orlix::kTwofishOk) return status;
  // Converts bits to bytes; whole blocks are guaranteed by CheckBlockCall.
  const size_t bytes = static_cast<size_t>(inputLen / 8);
  if (bytes == 0) return 0;
  if (cipher->mode == orlix::kTwofishModeCbc) {
    // cbc_encrypt updates cipher->IV in place, so successive calls on one cipher continue a single
    // chain.
    cbc_encrypt(&key->schedule, EncryptBlocks, TWOFISH_BLOCK_SIZE, cipher->IV, bytes, outBuffer,
                input);
  } else {
    // ECB: Nettle transforms each 16-byte block on its own.
    twofish_encrypt(&key->schedule, bytes, outBuffer, input);
  }
  // Success returns the bit count processed, which is the value RunCipher compares against.
  return inputLen;
}

int blockDecrypt(cipherInstance* cipher, keyInstance* key, const unsigned char* input,
                 int inputLen, unsigned char* outBuffer) {
  int status = CheckBlockCall(cipher, key, input, inputLen, outBuffer);
  if (status != orlix::kTwofishOk) return status;
  const size_t bytes = static_cast<size_t>(inputLen / 8);
  if (bytes == 0) return 0;
  if (cipher->mode == orlix::kTwofishModeCbc) {
    // Like encryption, decryption advances cipher->IV to the last ciphertext block, so a message
    // split across calls decrypts in order.
    cbc_decrypt(&key->schedule, DecryptBlocks, TWOFISH_BLOCK_SIZE, cipher->IV, bytes, outBuffer,
                input);
  } else {
    twofish_decrypt(&key->schedule, bytes, outBuffer, input);
  }
  return inputLen;
}
