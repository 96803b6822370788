// AES-256-CBC on Nettle's block cipher; the padding rule is the driver's own.
#include "crypto/aes256_cbc.h"

#include <nettle/cbc.h>

#include <cstring>
#include <vector>

#include "crypto/secure_wipe.h"

namespace {

// Nettle's CBC takes a generic block function; these adapt the AES-256 ones
// without casting function pointers.
void EncryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
  // Nettle passes the context as const void*; the cast restores the AES-256 type its cipher
  // functions expect.
  aes256_encrypt(static_cast<const aes256_ctx*>(ctx), length, dst, src);
}

void DecryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
  aes256_decrypt(static_cast<const aes256_ctx*>(ctx), length, dst, src);
}

}  // namespace

AES256CBC::~AES256CBC() {
  // Round keys and the chaining block are wiped so they do not linger in freed memory.
  orlix::SecureWipe(&encrypt_key_, sizeof encrypt_key_);
  orlix::SecureWipe(&decrypt_key_, sizeof decrypt_key_);
  orlix::SecureWipe(chain_, sizeof chain_);
}

void AES256CBC::MakeKey(const char* key, const char* chain, int keyLength, int blockSize) {
  // Cleared first, so a rejected call leaves no key from an earlier successful one.
  has_key_ = false;
  if (key == nullptr || chain == nullptr || keyLength != orlix::kAes256KeySize ||
      blockSize != orlix::kAesBlockSize) {
    return;
  }
  const auto* key_bytes = reinterpret_cast<const uint8_t*>(key);
  aes256_set_encrypt_key(&encrypt_key_, key_bytes);
  aes256_set_decrypt_key(&decrypt_key_, key_bytes);
  // Copies exactly 16 bytes from chain; the caller must supply at least that many.
  std::memcpy(chain_, chain, sizeof chain_);
  has_key_ = true;
}

void AES256CBC::Encrypt(const char* in, char* out, unsigned long n) {
  if (!has_key_ || in == nullptr || out == nullptr || n == 0 || n % orlix::kAesBlockSize != 0) {
    return;
  }
  // Nettle's CBC writes the last ciphertext block back into chain_, so consecutive calls continue
  // one stream.
  cbc_encrypt(&encrypt_key_, EncryptBlocks,
              orlix::kAesBlockSize, chain_, n, reinterpret_cast<uint8_t*>(out),
              reinterpret_cast<const uint8_t*>(in));
}

void AES256CBC::Decrypt(const char* in, char* out, unsigned long n) {
  if (!has_key_ || in == nullptr || out == nullptr || n == 0 || n % orlix::kAesBlockSize != 0) {
    return;
  }
  cbc_decrypt(&decrypt_key_, DecryptBlocks,
              orlix::kAesBlockSize, chain_, n, reinterpret_cast<uint8_t*>(out),
              reinterpret_cast<const uint8_t*>(in));
}

void AES256CBC::DoAES256Encrypt(const char* key32, const char* vector16, const char* text,
                                char* out, int* outLength) {
  if (key32 == nullptr || vector16 == nullptr || text == nullptr || out == nullptr ||
      outLength == nullptr) {
    return;
  }
  // A negative *outLength counts as no room, so nothing is cleared and nothing is written.
  const size_t room = *outLength > 0 ? static_cast<size_t>(*outLength) : 0;
  std::memset(out, 0, room);

  const size_t with_nul = std::strlen(text) + 1;
  // Example: text "abc" gives with_nul 4 and r 4, so 12 bytes of value 11 pad it to 16; a 16-byte
  // with_nul gives r 0 and 16 bytes of 15, 32 in all.
  const size_t r = with_nul % orlix::kAesBlockSize;
  std::vector<char> padded;
  padded.reserve(with_nul + orlix::kAesBlockSize - r);  // one buffer: no stray copy of the text
  padded.assign(text, text + with_nul);
  // resize stays within the reserved capacity, so the plaintext is never moved and left behind in
  // a freed block.
  padded.resize(with_nul + orlix::kAesBlockSize - r, static_cast<char>(15 - r));

  // Room is rounded down to whole blocks. Example: room 20 with 32 padded bytes writes 16; room
  // under 16 writes 0, Encrypt ignores that and *outLength becomes 0.
  const size_t written = std::min(padded.size(), room - room % orlix::kAesBlockSize);
  AES256CBC cipher;
  cipher.MakeKey(key32, vector16);
  cipher.Encrypt(padded.data(), out, written);
  orlix::SecureWipe(padded);
  *outLength = static_cast<int>(written);
}

void AES256CBC::DoAES256Decrypt(const char* key32, const char* vector16, const char* in, int n,
                                char* out, int* outLength) {
  if (key32 == nullptr || vector16 == nullptr || in == nullptr || out == nullptr ||
      outLength == nullptr) {
    return;
  }
  if (n <= 0 || n % orlix::kAesBlockSize != 0) {
    *outLength = 0;
    return;
  }
  AES256CBC cipher;
  cipher.MakeKey(key32, vector16);
  cipher.Decrypt(in, out, static_cast<unsigned long>(n));
  *outLength = n;
}
