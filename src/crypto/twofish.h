// Twofish through the block-cipher candidate calling convention: a key
// instance, a cipher instance, makeKey / cipherInit / blockEncrypt /
// blockDecrypt with lengths in bits, and reKey. The block cipher is Nettle's.
//
// Key words: the key bytes of the cipher are the key words, each in
// little-endian byte order (hex key text "01234567..." gives the word
// 0x67452301 and the key bytes 01 23 45 67 ...).
#pragma once

#include <nettle/twofish.h>

#include <cstdint>

namespace orlix {
inline constexpr unsigned char kTwofishDirEncrypt = 0;
inline constexpr unsigned char kTwofishDirDecrypt = 1;
inline constexpr unsigned char kTwofishModeEcb = 1;
inline constexpr unsigned char kTwofishModeCbc = 2;

// Results: kTwofishOk, the number of bits processed, or one of the errors.
inline constexpr int kTwofishOk = 1;
inline constexpr int kTwofishBadKeyDir = -1;
inline constexpr int kTwofishBadKeyMat = -2;
inline constexpr int kTwofishBadKeyInstance = -3;
inline constexpr int kTwofishBadCipherMode = -4;
inline constexpr int kTwofishBadCipherState = -5;
inline constexpr int kTwofishBadInputLen = -6;
inline constexpr int kTwofishBadParams = -7;
inline constexpr int kTwofishBadIvMat = -8;

inline constexpr int kTwofishMaxKeyBits = 256;
inline constexpr int kTwofishBlockBits = 128;
}  // namespace orlix

struct keyInstance {
  unsigned char direction = orlix::kTwofishDirEncrypt;
  int keyLen = 0;              // bits: 128, 192 or 256
  char keyMaterial[64 + 4] = {};  // the hex key text given to makeKey, if any
  uint32_t key32[8] = {};      // key words
  twofish_ctx schedule{};
  bool scheduled = false;
};

struct cipherInstance {
  unsigned char mode = 0;
  unsigned char IV[16] = {};   // chaining block in CBC mode
  bool initialised = false;
};

// Sets direction and key length (128, 192 or 256 bits) and the key words from
// keyMaterial, keyLen / 4 hex digits; null keyMaterial gives zero words.
// Builds the schedule. Returns kTwofishOk or an error.
int makeKey(keyInstance* key, unsigned char direction, int keyLen, const char* keyMaterial);

// Sets the mode (ECB or CBC) and, for CBC, the vector from 32 hex digits
// (null: zeros). Returns kTwofishOk or an error.
int cipherInit(cipherInstance* cipher, unsigned char mode, const char* IV);

// Transforms inputLen bits (a multiple of 128) of input into outBuffer.
// Returns the number of bits processed or an error. The key's direction is
// informative only: the schedule serves both directions, and callers build
// one key for encryption and use it to decrypt as well.
int blockEncrypt(cipherInstance* cipher, keyInstance* key, const unsigned char* input,
                 int inputLen, unsigned char* outBuffer);
int blockDecrypt(cipherInstance* cipher, keyInstance* key, const unsigned char* input,
                 int inputLen, unsigned char* outBuffer);

// Rebuilds the schedule from key->key32 and key->keyLen. Returns kTwofishOk
// or an error.
int reKey(keyInstance* key);

// Reads bits / 4 hex digits from srcTxt into bits / 32 words (each word's
// bytes little-endian, in text order); copies the text into dstTxt when that
// is not null. Returns 0 or kTwofishBadKeyMat.
int ParseHexDword(int bits, const char* srcTxt, uint32_t* d, char* dstTxt);
