// Single DES on Nettle's block cipher.
#include "crypto/single_des.h"

#include "crypto/secure_wipe.h"

namespace {

DesKeySchedule& CurrentSchedule() {
  static DesKeySchedule schedule;
  return schedule;
}

void ClearSchedule(DesKeySchedule* schedule) {
  orlix::SecureWipe(schedule, sizeof *schedule);
  schedule->mode = orlix::kDesEncrypt;
  schedule->valid = false;
}

}  // namespace

void deskey(const unsigned char* key8, short mode) {
  DesKeySchedule& schedule = CurrentSchedule();
  ClearSchedule(&schedule);
  if (key8 == nullptr || (mode != orlix::kDesEncrypt && mode != orlix::kDesDecrypt)) return;
  // Nettle reports weak keys through the return value but builds the schedule
  // all the same; the classic interface accepts every key.
  des_set_key(&schedule.key, key8);
  schedule.mode = mode;
  schedule.valid = true;
}

void usekey(const DesKeySchedule* from) {
  DesKeySchedule& schedule = CurrentSchedule();
  if (from == nullptr) {
    ClearSchedule(&schedule);
    return;
  }
  schedule = *from;
}

void cpkey(DesKeySchedule* into) {
  if (into != nullptr) *into = CurrentSchedule();
}

void des(const unsigned char* in8, unsigned char* out8) {
  const DesKeySchedule& schedule = CurrentSchedule();
  if (!schedule.valid || in8 == nullptr || out8 == nullptr) return;
  if (schedule.mode == orlix::kDesDecrypt) {
    des_decrypt(&schedule.key, DES_BLOCK_SIZE, out8, in8);
  } else {
    des_encrypt(&schedule.key, DES_BLOCK_SIZE, out8, in8);
  }
}

namespace orlix {

std::vector<uint8_t> DesEcbEncryptPadded(std::span<const uint8_t, 8> key8,
                                         std::span<const uint8_t> text) {
  const size_t pad = DES_BLOCK_SIZE - text.size() % DES_BLOCK_SIZE;
  std::vector<uint8_t> data;
  data.reserve(text.size() + pad);  // one buffer: no stray copy of the text
  data.assign(text.begin(), text.end());
  data.resize(text.size() + pad, static_cast<uint8_t>(pad));

  des_ctx key{};
  des_set_key(&key, key8.data());
  // ECB: every block on its own, in place.
  des_encrypt(&key, data.size(), data.data(), data.data());
  SecureWipe(&key, sizeof key);
  return data;
}

}  // namespace orlix
