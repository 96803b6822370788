// Published known-answer vectors for each cipher and codec wrapper.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crypto/aes256_cbc.h"
#include "crypto/base64.h"
#include "crypto/run_cipher.h"
#include "crypto/sha1.h"
#include "crypto/single_des.h"
#include "crypto/twofish.h"
#include "test_bytes.h"

namespace {

using crypto_test::Bytes;
using crypto_test::Hex;

// All fields are hex text, converted with Bytes before use.
struct BlockVector {
  const char* name;
  const char* key;
  const char* iv;
  const char* plain;
  const char* cipher;
};

// FIPS 197 appendix C.3 (one block, zero vector = the bare cipher) and
// SP 800-38A F.2.5 (CBC-AES256).
const BlockVector kAes256Vectors[] = {
    {"fips197_c3", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00000000000000000000000000000000", "00112233445566778899aabbccddeeff",
     "8ea2b7ca516745bfeafc49904b496089"},
    {"sp800_38a_cbc", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "000102030405060708090a0b0c0d0e0f",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
     "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

// A fresh object is keyed separately for decryption because CBC state carries over between calls,
// as Aes256CbcChainCarriesOverBetweenCalls shows. With an all-zero vector, the single-block case
// equals the bare cipher.
TEST(KnownAnswer, Aes256Cbc) {
  for (const BlockVector& v : kAes256Vectors) {
    SCOPED_TRACE(v.name);
    auto key = Bytes(v.key), iv = Bytes(v.iv), plain = Bytes(v.plain);
    std::vector<uint8_t> out(plain.size());
    AES256CBC enc;
    enc.MakeKey(reinterpret_cast<const char*>(key.data()), reinterpret_cast<const char*>(iv.data()),
                32, 16);
    ASSERT_TRUE(enc.HasKey());
    enc.Encrypt(reinterpret_cast<const char*>(plain.data()), reinterpret_cast<char*>(out.data()),
                out.size());
    EXPECT_EQ(Hex(out), Hex(Bytes(v.cipher)));

    AES256CBC dec;
    dec.MakeKey(reinterpret_cast<const char*>(key.data()), reinterpret_cast<const char*>(iv.data()),
                32, 16);
    // Decryption runs in place over the ciphertext buffer.
    dec.Decrypt(reinterpret_cast<const char*>(out.data()), reinterpret_cast<char*>(out.data()),
                out.size());
    EXPECT_EQ(Hex(out), Hex(plain));
  }
}

// Four 16-byte Encrypt calls must match one 64-byte call, so the chaining value carries over from
// one call to the next. This test also covers the two-argument MakeKey form.
TEST(KnownAnswer, Aes256CbcChainCarriesOverBetweenCalls) {
  const BlockVector& v = kAes256Vectors[1];
  auto key = Bytes(v.key), iv = Bytes(v.iv), plain = Bytes(v.plain);
  std::vector<uint8_t> out(plain.size());
  AES256CBC enc;
  enc.MakeKey(reinterpret_cast<const char*>(key.data()), reinterpret_cast<const char*>(iv.data()));
  for (size_t at = 0; at < plain.size(); at += 16) {
    enc.Encrypt(reinterpret_cast<const char*>(plain.data() + at),
                reinterpret_cast<char*>(out.data() + at), 16);
  }
  EXPECT_EQ(Hex(out), Hex(Bytes(v.cipher)));
}

struct DesVector {
  const char* key;
  const char* plain;
  const char* cipher;
};

// FIPS 81 example, the classic worked example and NIST SP 800-17 entries
// (variable plaintext, variable key, a table key with zero output).
const DesVector kDesVectors[] = {
    {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
    {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
    {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
    {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
    {"0e329232ea6d0d73", "8787878787878787", "0000000000000000"},
};

// des takes no key argument; the key schedule from the last deskey call sets both key and
// direction. It must be set again with kDesDecrypt before reversing.
TEST(KnownAnswer, SingleDesBothDirections) {
  for (const DesVector& v : kDesVectors) {
    SCOPED_TRACE(v.key);
    auto key = Bytes(v.key), plain = Bytes(v.plain);
    unsigned char out[8], back[8];
    deskey(key.data(), orlix::kDesEncrypt);
    des(plain.data(), out);
    EXPECT_EQ(Hex(out, 8), Hex(Bytes(v.cipher)));
    deskey(key.data(), orlix::kDesDecrypt);
    des(out, back);
    EXPECT_EQ(Hex(back, 8), Hex(plain));
  }
}

// The key is hex text, because makeKey takes it in that form.
struct TwofishVector {
  int bits;
  const char* key;
  const char* cipher;  // of the all-zero block
};

// The Twofish paper's test vectors (plaintext zero), 128/192/256-bit keys.
const TwofishVector kTwofishVectors[] = {
    {128, "00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
    {192, "0123456789ABCDEFFEDCBA98765432100011223344556677", "CFD1D2E5A9BE9CDF501F13B892BD2248"},
    {256, "0000000000000000000000000000000000000000000000000000000000000000",
     "57FF739D4DC92C1BD7FC01700CC8216F"},
    {256, "0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF",
     "37527BE0052334B89F0CFCCAE87CFA20"},
};

TEST(KnownAnswer, TwofishThroughKeyText) {
  for (const TwofishVector& v : kTwofishVectors) {
    SCOPED_TRACE(v.key);
    keyInstance key;
    cipherInstance cipher;
    // makeKey takes the key length in bits and the key as hex text. ECB mode needs no vector,
    // hence the null.
    ASSERT_EQ(makeKey(&key, orlix::kTwofishDirEncrypt, v.bits, v.key), orlix::kTwofishOk);
    ASSERT_EQ(cipherInit(&cipher, orlix::kTwofishModeEcb, nullptr), orlix::kTwofishOk);
    unsigned char zero[16] = {}, out[16], back[16];
    // blockEncrypt and blockDecrypt return the number of bits they processed: 128 for one block.
    EXPECT_EQ(blockEncrypt(&cipher, &key, zero, 128, out), 128);
    // v.cipher is compared as stored, so Hex must produce uppercase text.
    EXPECT_EQ(Hex(out, 16), v.cipher);
    EXPECT_EQ(blockDecrypt(&cipher, &key, out, 128, back), 128);
    EXPECT_EQ(Hex(back, 16), Hex(zero, 16));
  }
}

// Only the 256-bit vectors are used, because RunCipher takes a raw 32-byte key. Mode 0 encrypts
// and mode 1 decrypts.
TEST(KnownAnswer, TwofishThroughRunCipher) {
  for (const TwofishVector& v : kTwofishVectors) {
    if (v.bits != 256) continue;
    SCOPED_TRACE(v.key);
    auto key = Bytes(v.key);
    unsigned char zero[32] = {}, out[32];
    ASSERT_EQ(RunCipher(0, key.data(), zero, 32, out), 0);
    // Electronic code book: both blocks alike.
    EXPECT_EQ(Hex(out, 32), std::string(v.cipher) + v.cipher);
    // Decrypts in place over the ciphertext.
    ASSERT_EQ(RunCipher(1, key.data(), out, 32, out), 0);
    EXPECT_EQ(Hex(out, 32), Hex(zero, 32));
  }
}

struct DigestVector {
  std::string message;
  int repeat;
  const char* digest;
};

// FIPS 180 examples.
TEST(KnownAnswer, Sha1) {
  // The last vector feeds 1,000,000 one-byte Input calls, which exercises many block boundaries.
  const DigestVector vectors[] = {
      {"abc", 1, "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"", 1, "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
       "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
      {"a", 1000000, "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
  };
  for (const DigestVector& v : vectors) {
    SCOPED_TRACE(v.message.substr(0, 10));
    SHA1 sha;
    for (int i = 0; i < v.repeat; ++i) sha.Input(v.message.data(), v.message.size());
    unsigned words[5];
    ASSERT_TRUE(sha.Result(words));
    char text[41];
    // Each of the five words becomes 8 uppercase hex digits. The size of 9 leaves room for the
    // terminator, and the final call puts it at text[40].
    for (int i = 0; i < 5; ++i) std::snprintf(text + 8 * i, 9, "%08X", words[i]);
    EXPECT_STREQ(text, v.digest);
  }
}

TEST(KnownAnswer, Sha1StreamingFormsAgreeAndResultIsFinal) {
  SHA1 whole, pieces;
  whole.Input("abc", 3);
  // Single characters, unsigned characters and C strings streamed in with << must hash the same as
  // one Input call.
  pieces << 'a' << static_cast<unsigned char>('b') << "c";
  unsigned a[5], b[5];
  ASSERT_TRUE(whole.Result(a));
  ASSERT_TRUE(pieces.Result(b));
  EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
  EXPECT_EQ(a[0], 0xA9993E36u);
  EXPECT_TRUE(whole.Result(b));  // repeated Result: same digest
  EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
  // Input after Result puts the object in a failed state that only Reset clears.
  whole.Input('x');  // input after the result corrupts the object
  EXPECT_FALSE(whole.Result(b));
  whole.Reset();
  whole << "abc";
  ASSERT_TRUE(whole.Result(b));
  EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
}

// RFC 4648 section 10.
TEST(KnownAnswer, Base64BothDirections) {
  // Inputs of 0 to 6 bytes cover both padding lengths ("==" and "=") and no padding.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    SCOPED_TRACE(plain);
    char out[16];
    // Encode returns the number of characters written. A 6-byte input produces at most 8
    // characters, so 16 is enough.
    int n = Base64Encoder::Encode(reinterpret_cast<const unsigned char*>(plain.data()),
                                  plain.size(), out, 0);
    EXPECT_EQ(std::string(out, n), encoded);
    unsigned char back[16];
    Base64Decoder decoder;
    int m = decoder.Decode(encoded.data(), encoded.size(), back);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), m), plain);
    // The strict decoder must accept every standard padded form, including empty text.
    auto strict = orlix::Base64DecodeStrict(encoded);
    ASSERT_TRUE(strict);
    EXPECT_EQ(std::string(strict->begin(), strict->end()), plain);
  }
}

}  // namespace
