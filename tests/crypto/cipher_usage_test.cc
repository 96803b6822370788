// How the driver calls the ciphers and codecs: padding, key handling, bad
// lengths and null arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/aes256_cbc.h"
#include "crypto/base64.h"
#include "crypto/hex.h"
#include "crypto/run_cipher.h"
#include "crypto/single_des.h"
#include "crypto/twofish.h"
#include "test_bytes.h"

namespace {

using crypto_test::Bytes;
using crypto_test::Hex;

// Fixture with a fixed key and IV shared by the padding tests.
class Aes256Padding : public ::testing::Test {
 protected:
  // Encrypts with DoAES256Encrypt into a 282-byte buffer (the job notes'
  // size), then decrypts with the padding left in place.
  std::vector<uint8_t> RoundTrip(const std::string& text, int* cipher_length) {
    // Filled with 0x5a so that any byte past the ciphertext shows whether encryption cleared it.
    char out[282];
    std::memset(out, 0x5a, sizeof out);
    // In: room in the buffer; out: length of the ciphertext.
    int length = sizeof out;
    AES256CBC::DoAES256Encrypt(key_, iv_, text.c_str(), out, &length);
    *cipher_length = length;
    for (size_t i = length; i < sizeof out; ++i) EXPECT_EQ(out[i], 0) << "not cleared at " << i;
    // Decryption keeps the padding, so its reported length equals the ciphertext length.
    std::vector<uint8_t> plain(length);
    int plain_length = -1;
    AES256CBC::DoAES256Decrypt(key_, iv_, out, length, reinterpret_cast<char*>(plain.data()),
                               &plain_length);
    EXPECT_EQ(plain_length, length);
    return plain;
  }

  // Thirty-one characters and the terminating NUL fill the 32-byte key exactly.
  char key_[32] = "demo key for the padding tests.";
  char iv_[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
};

TEST_F(Aes256Padding, FiveCharactersGiveOneBlockWithNineAsPadValue) {
  int length = 0;
  std::vector<uint8_t> plain = RoundTrip("Hello", &length);
  ASSERT_EQ(length, 16);
  // "Hello" and its NUL are 6 bytes; the other 10 bytes of the block are pad bytes of value 9, one
  // less than their count.
  EXPECT_EQ(Hex(plain), Hex("Hello", 5) + "00" + "09090909090909090909");
}

TEST_F(Aes256Padding, FifteenCharactersAddAFullBlockOfFifteens) {
  int length = 0;
  // Fifteen characters and the NUL fill a block, so a whole block of sixteen pad bytes, each 15,
  // follows.
  std::vector<uint8_t> plain = RoundTrip("fifteen chars!!", &length);
  ASSERT_EQ(length, 32);
  EXPECT_EQ(plain[15], 0);
  EXPECT_EQ(Hex(plain.data() + 16, 16), "0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F");
}

TEST_F(Aes256Padding, EmptyTextIsItsNulAndFourteenPadBytes) {
  int length = 0;
  std::vector<uint8_t> plain = RoundTrip("", &length);
  ASSERT_EQ(length, 16);
  // The NUL alone takes one byte; fifteen pad bytes of value 14 complete the block.
  EXPECT_EQ(Hex(plain), "00" + Hex(std::vector<uint8_t>(15, 14)));
}

TEST_F(Aes256Padding, OutputThatDoesNotFitKeepsTheLeadingBlocks) {
  std::string text(40, 'x');  // 41 bytes with the NUL: 48 padded
  char full[64];
  int full_length = sizeof full;
  AES256CBC::DoAES256Encrypt(key_, iv_, text.c_str(), full, &full_length);
  ASSERT_EQ(full_length, 48);

  // Only two whole blocks fit in 40 bytes: 32 bytes are written, equal to the start of the full
  // output, and the last 8 are zeroed.
  char small[40];
  std::memset(small, 0x5a, sizeof small);
  int small_length = sizeof small;
  AES256CBC::DoAES256Encrypt(key_, iv_, text.c_str(), small, &small_length);
  EXPECT_EQ(small_length, 32);
  EXPECT_EQ(Hex(small, 32), Hex(full, 32));
  EXPECT_EQ(Hex(small + 32, 8), "0000000000000000");
}

TEST_F(Aes256Padding, NullArgumentsChangeNothing) {
  // Only out[0] is set to 7; each call leaves out one argument, and neither length nor out
  // changes.
  char out[32] = {7};
  int length = sizeof out;
  AES256CBC::DoAES256Encrypt(nullptr, iv_, "x", out, &length);
  AES256CBC::DoAES256Encrypt(key_, nullptr, "x", out, &length);
  AES256CBC::DoAES256Encrypt(key_, iv_, nullptr, out, &length);
  AES256CBC::DoAES256Encrypt(key_, iv_, "x", out, nullptr);
  AES256CBC::DoAES256Encrypt(key_, iv_, "x", nullptr, &length);
  EXPECT_EQ(length, 32);
  EXPECT_EQ(out[0], 7);
}

TEST_F(Aes256Padding, DecryptOfPartialBlockReportsNoBytes) {
  char in[20] = {}, out[20] = {};
  int length = -1;
  // 20 is not a multiple of 16, so decryption reports zero bytes.
  AES256CBC::DoAES256Decrypt(key_, iv_, in, 20, out, &length);
  EXPECT_EQ(length, 0);
}

TEST(Aes256Cbc, RejectedKeyLengthsLeaveTheObjectUnusable) {
  const char key[32] = {}, chain[16] = {};
  // Only a 32-byte key with 16-byte blocks is accepted; each pair here is refused, HasKey stays
  // false and Encrypt leaves out untouched.
  for (auto [key_length, block_size] : {std::pair{16, 16}, {24, 16}, {32, 8}, {32, 32}}) {
    AES256CBC cipher;
    cipher.MakeKey(key, chain, key_length, block_size);
    EXPECT_FALSE(cipher.HasKey());
    char in[16] = {1}, out[16] = {9};
    cipher.Encrypt(in, out, 16);
    EXPECT_EQ(out[0], 9) << key_length << "/" << block_size;
  }
}

TEST(Aes256Cbc, LengthsThatAreNotWholeBlocksDoNothing) {
  const char key[32] = {}, chain[16] = {};
  AES256CBC cipher;
  cipher.MakeKey(key, chain, 32, 16);
  char in[32] = {1}, out[32] = {9};
  // Zero, 15 and 17 are not positive multiples of 16, so neither call writes.
  for (unsigned long n : {0ul, 15ul, 17ul}) {
    cipher.Encrypt(in, out, n);
    cipher.Decrypt(in, out, n);
    EXPECT_EQ(out[0], 9) << n;
  }
}

TEST(SingleDes, EightByteTextGainsAFullBlockAndGivesThirtyTwoHexDigits) {
  const uint8_t key[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
  const std::string text = "12345678";
  // An 8-byte text already fills a block yet still gains a pad block: 16 bytes, 32 hex digits.
  std::vector<uint8_t> cipher = orlix::DesEcbEncryptPadded(
      std::span<const uint8_t, 8>(key),
      {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  ASSERT_EQ(cipher.size(), 16u);
  EXPECT_EQ(orlix::ToHexUpper(cipher).size(), 32u);

  // Each block on its own (ECB); the second is the pad block of eight 8s.
  deskey(key, orlix::kDesDecrypt);
  unsigned char plain[16];
  des(cipher.data(), plain);
  des(cipher.data() + 8, plain + 8);
  EXPECT_EQ(Hex(plain, 16), Hex(text.data(), 8) + "0808080808080808");
}

TEST(SingleDes, PaddingTable) {
  const uint8_t key[8] = {};
  // Output is the next multiple of 8 strictly above the length: 0, 1 and 7 give 8, 9 gives 16, 16
  // gives 24.
  for (auto [length, expected] : {std::pair{0u, 8u}, {1u, 8u}, {7u, 8u}, {9u, 16u}, {16u, 24u}}) {
    std::vector<uint8_t> text(length, 'a');
    EXPECT_EQ(orlix::DesEcbEncryptPadded(std::span<const uint8_t, 8>(key), text).size(), expected)
        << length;
  }
}

TEST(SingleDes, SavedScheduleCanBeLoadedBack) {
  const auto key_a = Bytes("0123456789abcdef"), key_b = Bytes("133457799bbcdff1");
  const auto plain = Bytes("4e6f772069732074");
  deskey(key_a.data(), orlix::kDesEncrypt);
  DesKeySchedule saved;
  // cpkey saves the current schedule; after key_b is loaded, usekey puts key_a's back, so des must
  // give key_a's result.
  cpkey(&saved);
  deskey(key_b.data(), orlix::kDesEncrypt);
  usekey(&saved);
  unsigned char out[8];
  des(plain.data(), out);
  EXPECT_EQ(Hex(out, 8), "3FA40E8A984D4815");

  usekey(nullptr);  // no schedule: des writes nothing
  unsigned char untouched[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  des(plain.data(), untouched);
  EXPECT_EQ(Hex(untouched, 8), "0101010101010101");
}

TEST(Twofish, KeyTextFillsWordsLittleEndian) {
  uint32_t words[4];
  char copy[33];
  // Eight hex digits per word, byte pairs taken little-endian: "01234567" becomes 0x67452301; both
  // letter cases are read and the text is copied out.
  ASSERT_EQ(ParseHexDword(128, "0123456789abcdefFEDCBA9876543210", words, copy), 0);
  EXPECT_EQ(words[0], 0x67452301u);
  EXPECT_EQ(words[1], 0xefcdab89u);
  EXPECT_EQ(words[3], 0x10325476u);
  EXPECT_STREQ(copy, "0123456789abcdefFEDCBA9876543210");
  // A non-hex digit, or text shorter than the 128 bits asked for, is refused.
  EXPECT_EQ(ParseHexDword(128, "0123456789abcdefFEDCBA987654321g", words, nullptr),
            orlix::kTwofishBadKeyMat);
  EXPECT_EQ(ParseHexDword(128, "0123", words, nullptr), orlix::kTwofishBadKeyMat);
}

TEST(Twofish, CallErrors) {
  keyInstance key;
  cipherInstance cipher;
  // Direction 2, a 100-bit length, non-hex key text and a null instance are each refused with
  // their own code.
  EXPECT_EQ(makeKey(&key, 2, 256, nullptr), orlix::kTwofishBadKeyDir);
  EXPECT_EQ(makeKey(&key, orlix::kTwofishDirEncrypt, 100, nullptr), orlix::kTwofishBadKeyMat);
  EXPECT_EQ(makeKey(&key, orlix::kTwofishDirEncrypt, 128, "xyz"), orlix::kTwofishBadKeyMat);
  EXPECT_EQ(makeKey(nullptr, orlix::kTwofishDirEncrypt, 128, nullptr),
            orlix::kTwofishBadKeyInstance);
  EXPECT_EQ(cipherInit(&cipher, 3, nullptr), orlix::kTwofishBadCipherMode);

  unsigned char block[32] = {};
  // Neither the key nor the cipher instance is ready.
  EXPECT_EQ(blockEncrypt(&cipher, &key, block, 128, block), orlix::kTwofishBadCipherState);
  ASSERT_EQ(cipherInit(&cipher, orlix::kTwofishModeEcb, nullptr), orlix::kTwofishOk);
  EXPECT_EQ(blockEncrypt(&cipher, &key, block, 128, block), orlix::kTwofishBadKeyInstance);
  ASSERT_EQ(makeKey(&key, orlix::kTwofishDirEncrypt, 256, nullptr), orlix::kTwofishOk);
  // Lengths are in bits: 160 is not a whole 128-bit block and negative is refused; 256 bits, two
  // blocks, returns 256.
  EXPECT_EQ(blockEncrypt(&cipher, &key, block, 160, block), orlix::kTwofishBadInputLen);
  EXPECT_EQ(blockDecrypt(&cipher, &key, block, -128, block), orlix::kTwofishBadInputLen);
  EXPECT_EQ(blockEncrypt(&cipher, &key, block, 256, block), 256);
}

TEST(Twofish, CbcChainsBlocks) {
  keyInstance key;
  cipherInstance ecb, cbc;
  ASSERT_EQ(makeKey(&key, orlix::kTwofishDirEncrypt, 256, nullptr), orlix::kTwofishOk);
  ASSERT_EQ(cipherInit(&ecb, orlix::kTwofishModeEcb, nullptr), orlix::kTwofishOk);
  ASSERT_EQ(cipherInit(&cbc, orlix::kTwofishModeCbc, "000102030405060708090A0B0C0D0E0F"),
            orlix::kTwofishOk);
  unsigned char zero[32] = {}, by_cbc[32], block[16], by_ecb[16];
  // With an all-zero text, the first CBC block is the ECB encryption of the IV bytes 0 to 15, and
  // the second that of the first ciphertext block.
  ASSERT_EQ(blockEncrypt(&cbc, &key, zero, 256, by_cbc), 256);
  // The first block is E(P0 xor IV), the second E(P1 xor C0).
  for (int i = 0; i < 16; ++i) block[i] = static_cast<unsigned char>(i);
  blockEncrypt(&ecb, &key, block, 128, by_ecb);
  EXPECT_EQ(Hex(by_cbc, 16), Hex(by_ecb, 16));
  blockEncrypt(&ecb, &key, by_cbc, 128, by_ecb);
  EXPECT_EQ(Hex(by_cbc + 16, 16), Hex(by_ecb, 16));
  // IV text that is not hex is refused.
  EXPECT_EQ(cipherInit(&cbc, orlix::kTwofishModeCbc, "not hex"), orlix::kTwofishBadIvMat);
}

TEST(RunCipherTest, LengthOfTwentyFailsAndWritesNothing) {
  unsigned char key[32] = {}, in[32] = {};
  unsigned char out[32];
  std::memset(out, 0xee, sizeof out);
  // Length 20 with either first argument, a negative length and a null key or input all return -1
  // and leave out as 0xee; length 0 returns 0.
  EXPECT_EQ(RunCipher(0, key, in, 20, out), -1);
  EXPECT_EQ(RunCipher(1, key, in, 20, out), -1);
  EXPECT_EQ(RunCipher(0, key, in, -16, out), -1);
  EXPECT_EQ(RunCipher(0, nullptr, in, 16, out), -1);
  EXPECT_EQ(RunCipher(0, key, nullptr, 16, out), -1);
  EXPECT_EQ(Hex(out, 32), std::string(64, 'E'));
  EXPECT_EQ(RunCipher(0, key, in, 0, out), 0);
}

TEST(RunCipherTest, KeyBytesAreTheWordsLittleEndian) {
  // RunCipher's key bytes and the key text "00010203..." name the same key.
  unsigned char key[32];
  // Key bytes 0 to 31 and the text "000102..." name the same key, since the text parses
  // little-endian into words such as 0x03020100, so both paths encrypt the block alike.
  for (int i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(i);
  keyInstance ki;
  cipherInstance ci;
  ASSERT_EQ(makeKey(&ki, orlix::kTwofishDirEncrypt, 256,
                    "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"),
            orlix::kTwofishOk);
  EXPECT_EQ(ki.key32[0], 0x03020100u);
  cipherInit(&ci, orlix::kTwofishModeEcb, nullptr);
  // First byte 42, the other fifteen zero.
  unsigned char in[16] = {42}, a[16], b[16];
  blockEncrypt(&ci, &ki, in, 128, a);
  ASSERT_EQ(RunCipher(0, key, in, 16, b), 0);
  EXPECT_EQ(Hex(a, 16), Hex(b, 16));
}

TEST(Base64, LineBreaksFollowEverySixtyFourCharacters) {
  // 49 bytes make 17 groups of four, 68 characters; a line feed after the 64th gives 69.
  std::vector<unsigned char> data(49, 'a');  // 68 characters
  std::vector<char> out(Base64Encoder::EncodedSize(data.size(), 1));
  int n = Base64Encoder::Encode(data.data(), data.size(), out.data(), 1);
  ASSERT_EQ(n, 69);
  EXPECT_EQ(out[64], '\n');
  EXPECT_EQ(std::count(out.begin(), out.begin() + n, '\n'), 1);

  // 48 bytes give exactly 64 characters, and a line feed still follows them: 65.
  std::vector<unsigned char> exact(48, 'a');  // 64 characters and its line feed
  std::vector<char> out2(Base64Encoder::EncodedSize(exact.size(), 1));
  n = Base64Encoder::Encode(exact.data(), exact.size(), out2.data(), 1);
  ASSERT_EQ(n, 65);
  EXPECT_EQ(out2[64], '\n');

  char abc[4];
  // With 0 as the last argument no line feed is added and no NUL written, so the comparison uses
  // the length.
  EXPECT_EQ(Base64Encoder::Encode(reinterpret_cast<const unsigned char*>("abc"), 3, abc, 0), 4);
  EXPECT_EQ(std::string(abc, 4), "YWJj");
}

TEST(Base64, LenientDecoderSkipsForeignCharacters) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Characters outside the alphabet are skipped, "=" ends the data, an unpadded tail is accepted,
  // and one lone character, six bits, yields no byte.
  const Case cases[] = {
      {"Zm9v\nYmFy", "foobar"},
      {"Zm9v\r\nYmFy\n", "foobar"},
      {" Zm*9v-Ym~Fy ", "foobar"},
      {"Zm9vYg==Zm9v", "foob"},  // "=" ends the data
      {"Zm9vYg", "foob"},        // unpadded tail
      {"Z", ""},
  };
  for (const Case& c : cases) {
    unsigned char out[16];
    Base64Decoder decoder;
    int n = decoder.Decode(c.in.data(), c.in.size(), out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.out) << c.in;
  }
  Base64Decoder decoder;
  unsigned char out[4];
  // A null input or zero length decodes to nothing.
  EXPECT_EQ(decoder.Decode(nullptr, 4, out), 0);
  EXPECT_EQ(decoder.Decode("", 0, out), 0);
}

TEST(Base64, StrictDecoderRejectsWhatIsNotBase64) {
  // A foreign character, a lone leftover character, wrong padding, data after padding, and "Zh=="
  // whose last character leaves non-zero unused bits are each refused; line feeds between lines
  // are accepted.
  for (const char* bad : {"Zm9v*", "Zm9vY", "Zm9vYg=", "Zm9vYg===", "Zg==Zg==", "Zh=="}) {
    EXPECT_FALSE(orlix::Base64DecodeStrict(bad)) << bad;
  }
  auto lines = orlix::Base64DecodeStrict("Zm9v\nYmFy\n");
  ASSERT_TRUE(lines);
  EXPECT_EQ(std::string(lines->begin(), lines->end()), "foobar");
}

}  // namespace
