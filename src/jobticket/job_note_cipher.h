// Encryption of job-note texts for the print server: the key and vector the
// PPD selects from the shared job-note key table, AES-256-CBC or single DES,
// and the upper-case hexadecimal text the server expects.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orlix {

// Offsets into the job-note key block (208 bytes) and vector block (80 bytes)
// selected by the value of the PPD's "*UseSpecialKey" (null when absent).
struct JobNoteKeySelection {
  std::size_t key_offset = 0;
  std::size_t vector_offset = 0;

  bool operator==(const JobNoteKeySelection&) const = default;
};
JobNoteKeySelection SelectJobNoteKey(const char* use_special_key);

// AES or DES: "*UseSpecialAlgorithm" (null when absent) decides when the PPD
// has it ("2" is AES); otherwise the note's own AES mark.
bool JobNoteUsesAes(const char* use_special_algorithm, bool note_marked_aes);

// The encrypted text is cut to this many hexadecimal characters.
inline constexpr std::size_t kMaxEncryptedNoteHex = 256;

// The text encrypted under the current key material and written as upper-case
// hex (at most kMaxEncryptedNoteHex characters). Nothing when the key file
// lacks the job-note keys: the caller must then leave the text out rather
// than send it in the clear (the reason is logged here, never a key).
std::optional<std::string> EncryptJobNoteText(std::string_view text, const char* use_special_key,
                                              const char* use_special_algorithm,
                                              bool note_marked_aes);

}  // namespace orlix

// Writes two characters per byte, high nibble first, from "0123456789ABCDEF";
// writes nothing when any pointer is null or count <= 0; adds no terminator.
void toHex(const char* bytes, int count, char* out);
