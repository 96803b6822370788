// Hex helpers shared by the crypto tests.
#pragma once

#include <string>
#include <vector>

#include "crypto/hex.h"

namespace crypto_test {

// Bytes returns an empty vector when ParseHex fails, so a malformed hex literal in a test yields
// no bytes rather than an error.
inline std::vector<uint8_t> Bytes(const std::string& hex) {
  auto parsed = orlix::ParseHex(hex);
  return parsed ? *parsed : std::vector<uint8_t>{};
}

// Hex emits upper-case digits, so expected strings compared against it must be upper-case too.
inline std::string Hex(const void* data, size_t size) {
  return orlix::ToHexUpper({static_cast<const uint8_t*>(data), size});
}

inline std::string Hex(const std::vector<uint8_t>& v) { return Hex(v.data(), v.size()); }

}  // namespace crypto_test
