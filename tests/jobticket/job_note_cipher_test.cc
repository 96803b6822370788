// Encryption of job notes: which key the PPD selects, which cipher, and that
// no text leaves without key material.
#include "jobticket/job_note_cipher.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/aes256_cbc.h"
#include "crypto/hex.h"
#include "crypto/key_config.h"
#include "crypto/single_des.h"
#include "util/log.h"

namespace orlix {
namespace {

// Key blocks whose byte i is i (keys) and 0x80 + i (vectors): every offset
// gives a different key.
KeyConfig CountingKeys() {
  KeyConfig config;
  config.jobnote_keys.emplace();
  config.jobnote_ivs.emplace();
  for (std::size_t i = 0; i < kJobNoteKeyBlockSize; ++i) (*config.jobnote_keys)[i] = static_cast<uint8_t>(i);
  for (std::size_t i = 0; i < kJobNoteVectorBlockSize; ++i) (*config.jobnote_ivs)[i] = static_cast<uint8_t>(0x80 + i);
  return config;
}

// DES keys lie 8 bytes apart (2 gives 8, 4 gives 24, 8 gives 152). Values 5 to 7 select 32-byte
// keys at 56, 88 and 120, with vectors 16 apart. An unknown value such as 12, or one with a
// leading blank, falls back to offset 0.
TEST(JobNoteCipherTest, SpecialKeySelectsOffsets) {
  struct Case {
    const char* value;
    JobNoteKeySelection expected;
  } cases[] = {{nullptr, {0, 0}}, {"1", {0, 0}},    {"2", {8, 0}},     {"3", {16, 0}},   {"4", {24, 0}},
               {"5", {56, 16}},   {"6", {88, 32}},  {"7", {120, 48}},  {"8", {152, 0}},  {"9", {160, 0}},
               {"10", {168, 0}},  {"11", {176, 64}}, {"12", {0, 0}},   {" 2", {0, 0}}};
  for (const Case& c : cases) {
    // A null pointer is printed as (absent), since streaming a null char pointer is not allowed.
    EXPECT_EQ(SelectJobNoteKey(c.value), c.expected) << (c.value ? c.value : "(absent)");
  }
}

TEST(JobNoteCipherTest, AlgorithmOptionOverridesTheNoteMark) {
  // Any option other than 2, even an empty one, means DES; only a missing option leaves the choice
  // to the note's mark.
  EXPECT_TRUE(JobNoteUsesAes("2", false));
  EXPECT_FALSE(JobNoteUsesAes("1", true));
  EXPECT_FALSE(JobNoteUsesAes("", true));
  EXPECT_TRUE(JobNoteUsesAes(nullptr, true));
  EXPECT_FALSE(JobNoteUsesAes(nullptr, false));
}

TEST(JobNoteCipherTest, DesOfEightBytesGivesTwoBlocks) {
  ScopedKeyConfig keys(CountingKeys());
  // Eight bytes fill one block, yet the result is 32 hex characters, that is two 8-byte blocks, so
  // padding adds a whole block.
  std::optional<std::string> hex = EncryptJobNoteText("12345678", "2", nullptr, false);
  ASSERT_TRUE(hex);
  EXPECT_EQ(hex->size(), 32u);

  // Electronic code book under the key at offset 8, upper-case hex.
  std::array<uint8_t, 8> key{8, 9, 10, 11, 12, 13, 14, 15};
  // Special key 2 selects offset 8, and the counting key block holds i at byte i, which gives key
  // bytes 8 to 15.
  const std::string text = "12345678";
  std::vector<uint8_t> expected = DesEcbEncryptPadded(
      key, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  EXPECT_EQ(*hex, ToHexUpper(expected));
}

TEST(JobNoteCipherTest, AesUsesTheSelectedKeyAndVector) {
  ScopedKeyConfig keys(CountingKeys());
  // Special key 5 selects key offset 56 and vector offset 16, and option 2 makes the cipher AES
  // whatever the mark says.
  std::optional<std::string> hex = EncryptJobNoteText("secret", "5", "2", false);
  ASSERT_TRUE(hex);

  std::array<char, 32> key;
  std::array<char, 16> vector;
  // These loops rebuild the slices of the counting blocks at those offsets: key bytes 56 to 87 and
  // vector bytes 0x90 to 0x9f.
  for (int i = 0; i < 32; ++i) key[i] = static_cast<char>(56 + i);
  for (int i = 0; i < 16; ++i) vector[i] = static_cast<char>(0x80 + 16 + i);
  std::array<char, 32> out{};
  // length goes in as the room in out and comes back as the number of bytes written; six bytes pad
  // to one 16-byte block.
  int length = 32;
  AES256CBC::DoAES256Encrypt(key.data(), vector.data(), "secret", out.data(), &length);
  ASSERT_EQ(length, 16);
  EXPECT_EQ(*hex, ToHexUpper(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(out.data()), 16)));
}

TEST(JobNoteCipherTest, LongResultsAreCutAt256HexCharacters) {
  ScopedKeyConfig keys(CountingKeys());
  const std::string long_text(200, 'x');
  // 200 bytes pad to 208 under either cipher, which is 416 hex characters, cut here to 256.
  EXPECT_EQ(EncryptJobNoteText(long_text, nullptr, nullptr, true)->size(), 256u);
  EXPECT_EQ(EncryptJobNoteText(long_text, nullptr, nullptr, false)->size(), 256u);
}

TEST(JobNoteCipherTest, WithoutKeyMaterialNothingIsMade) {
  ScopedLogCapture log;
  // An empty KeyConfig has neither a key block nor a vector block.
  ScopedKeyConfig keys{KeyConfig()};
  EXPECT_FALSE(EncryptJobNoteText("1234", nullptr, nullptr, false));
  EXPECT_FALSE(EncryptJobNoteText("1234", nullptr, nullptr, true));
  EXPECT_TRUE(log.sink().Contains("no job-note key material"));
  // The refusal is logged without the text that was passed in.
  EXPECT_FALSE(log.sink().Contains("1234"));
}

TEST(JobNoteCipherTest, ToHexWritesUpperCaseWithoutTerminator) {
  char out[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
  // Three bytes give six upper-case digits and no terminator, so the last two '#' stay.
  toHex("\x0F\xA0\x5c", 3, out);
  EXPECT_EQ(std::string(out, 8), "0FA05C##");
  // A zero length or a null input writes nothing.
  toHex("\x01", 0, out);
  toHex(nullptr, 1, out);
  EXPECT_EQ(std::string(out, 8), "0FA05C##");
}

}  // namespace
}  // namespace orlix
