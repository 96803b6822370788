/*
 * Encrypts a job note into upper-case hex. The key and vector offsets come from a small table, and
 * the cipher, AES-256-CBC or DES, is chosen from the request. Key material comes from the current
 * key configuration; when it lacks what the chosen cipher needs, no note is produced.
 */
#include "jobticket/job_note_cipher.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "crypto/aes256_cbc.h"
#include "crypto/hex.h"
#include "crypto/key_config.h"
#include "crypto/secure_wipe.h"
#include "crypto/single_des.h"
#include "util/log.h"

namespace orlix {
namespace {

struct KeyRow {
  std::string_view value;
  JobNoteKeySelection selection;
};

// The rows the server knows; any other value uses the first key.
constexpr std::array<KeyRow, 10> kSpecialKeys = {{
    {"2", {8, 0}},
    {"3", {16, 0}},
    {"4", {24, 0}},
    {"5", {56, 16}},
    {"6", {88, 32}},
    {"7", {120, 48}},
    {"8", {152, 0}},
    {"9", {160, 0}},
    {"10", {168, 0}},
    {"11", {176, 64}},
}};

// Room the AES result gets: enough for notes of up to 270 bytes; longer
// notes keep the whole blocks that fit.
constexpr int kAesOutputRoom = 282;
constexpr std::size_t kDesKeySize = 8;

}  // namespace

JobNoteKeySelection SelectJobNoteKey(const char* use_special_key) {
  // No value, or a value missing from the table, gives the default selection; matching is by exact
  // text.
  if (use_special_key == nullptr) return {};
  for (const KeyRow& row : kSpecialKeys) {
    if (row.value == use_special_key) return row.selection;
  }
  return {};
}

bool JobNoteUsesAes(const char* use_special_algorithm, bool note_marked_aes) {
  // An explicit algorithm overrides the note's own mark: only "2" selects AES, and any other value
  // selects DES.
  if (use_special_algorithm != nullptr) return std::strcmp(use_special_algorithm, "2") == 0;
  return note_marked_aes;
}

std::optional<std::string> EncryptJobNoteText(std::string_view text, const char* use_special_key,
                                              const char* use_special_algorithm,
                                              bool note_marked_aes) {
  const JobNoteKeySelection selection = SelectJobNoteKey(use_special_key);
  const bool aes = JobNoteUsesAes(use_special_algorithm, note_marked_aes);
  std::shared_ptr<const KeyConfig> keys = CurrentKeyConfig();
  // AES needs a 256-bit key and a vector, while DES needs only an 8-byte key, so an empty vector
  // stops only AES.
  const std::span<const uint8_t> key =
      keys->JobNoteKey(selection.key_offset, aes ? static_cast<std::size_t>(kAes256KeySize) : kDesKeySize);
  const std::span<const uint8_t> vector = keys->JobNoteVector(selection.vector_offset);
  if (key.empty() || (aes && vector.empty())) {
    LogLine(LogLevel::kWarning, "job notes: no job-note key material; encrypted note left out");
    return std::nullopt;
  }

  std::string hex;
  if (aes) {
    // The cipher reads the text up to its terminator.
    std::string plain(text);
    std::array<char, kAesOutputRoom> out{};
    // `length` passes the room in and is read back as the count of bytes produced.
    int length = kAesOutputRoom;
    AES256CBC::DoAES256Encrypt(reinterpret_cast<const char*>(key.data()),
                               reinterpret_cast<const char*>(vector.data()), plain.c_str(), out.data(),
                               &length);
    // The copy of the plain text is wiped once the cipher has used it.
    SecureWipe(plain);
    hex = ToHexUpper(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(out.data()),
                                              static_cast<std::size_t>(length)));
  } else {
    // DES in ECB mode with padding, keyed by the first 8 key bytes.
    std::vector<uint8_t> cipher = DesEcbEncryptPadded(
        std::span<const uint8_t, 8>(key.data(), kDesKeySize),
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    hex = ToHexUpper(cipher);
  }
  // Longer results are cut to the maximum hex length.
  if (hex.size() > kMaxEncryptedNoteHex) hex.resize(kMaxEncryptedNoteHex);
  return hex;
}

}  // namespace orlix

// Writes two upper-case hex digits per byte, high nibble first, so 0x3A becomes "3A". `out` must
// hold 2*count characters and gets no terminator; null pointers or a non-positive count write
// nothing.
void toHex(const char* bytes, int count, char* out) {
  if (bytes == nullptr || out == nullptr || count <= 0) return;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    out[2 * i] = kDigits[byte >> 4];
    out[2 * i + 1] = kDigits[byte & 0x0F];
  }
}
