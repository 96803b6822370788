// Single DES through the classic schedule interface, plus the padded
// electronic-code-book form the job notes use.
//
// `deskey` builds the process-wide schedule, `usekey` / `cpkey` load and save
// it, `des` transforms one 8-byte block with it.
#pragma once

#include <nettle/des.h>

#include <cstdint>
#include <span>
#include <vector>

namespace orlix {
inline constexpr short kDesEncrypt = 0;
inline constexpr short kDesDecrypt = 1;
}  // namespace orlix

// A saved DES key schedule: the expanded key and its direction.
struct DesKeySchedule {
  des_ctx key{};
  short mode = orlix::kDesEncrypt;
  bool valid = false;
};

// Builds the process-wide schedule from 8 key bytes (parity bits ignored) for
// encryption (mode 0) or decryption (mode 1). A null key or another mode
// clears the schedule.
void deskey(const unsigned char* key8, short mode);
// Loads a saved schedule (null clears it).
void usekey(const DesKeySchedule* from);
// Saves the current schedule into *into (null: nothing).
void cpkey(DesKeySchedule* into);
// Encrypts or decrypts one 8-byte block with the current schedule; in and out
// may be the same. Writes nothing without a schedule or with a null pointer.
void des(const unsigned char* in8, unsigned char* out8);

namespace orlix {

// Pads text with PKCS #5 (n bytes of value n, 1 <= n <= 8, so whole-block
// text gains a full block) and encrypts each 8-byte block on its own under
// key8. Does not touch the process-wide schedule.
std::vector<uint8_t> DesEcbEncryptPadded(std::span<const uint8_t, 8> key8,
                                         std::span<const uint8_t> text);

}  // namespace orlix
