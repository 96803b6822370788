// Hexadecimal text of byte strings: the upper-case form the job notes send
// and the form key material is written in.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {

// Two characters per byte, high nibble first, from "0123456789ABCDEF".
std::string ToHexUpper(std::span<const uint8_t> bytes);

// Parses an even number of hex digits (either case). Anything else, including
// blanks, gives nullopt.
std::optional<std::vector<uint8_t>> ParseHex(std::string_view text);

}  // namespace orlix
