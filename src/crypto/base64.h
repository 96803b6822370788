// Base64 (alphabet A-Z a-z 0-9 + /, "=" padding) on Nettle's codec: the
// encoder and lenient decoder objects, and strict string forms.
#pragma once

#include <nettle/base64.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Base64Encoder {
 public:
  // Encodes len bytes into out and returns the number of characters written
  // (no terminator). With breakLines non-zero a line feed follows every 64
  // output characters. out needs EncodedSize(len, breakLines) bytes. Returns
  // 0 for a null pointer.
  static int Encode(const unsigned char* in, unsigned len, char* out, int breakLines);
  static size_t EncodedSize(size_t len, int breakLines);
};

class Base64Decoder {
 public:
  // Decodes into out and returns the number of bytes produced: characters
  // outside the alphabet (line feeds, blanks, anything else) are skipped and
  // the first "=" ends the data; trailing groups of two or three characters
  // give one or two bytes. out needs 3 * (len / 4) + 2 bytes. Returns 0 for
  // a null or empty input.
  int Decode(const char* in, unsigned len, unsigned char* out);

  // Alphabet characters taken by the last Decode.
  unsigned CharactersTaken() const { return taken_; }

 private:
  base64_decode_ctx context_{};
  unsigned taken_ = 0;
};

namespace orlix {

// Standard Base64 without line breaks.
std::string Base64Encode(std::span<const uint8_t> data);

// Strict decoding: only alphabet characters, correct "=" padding and white
// space between characters; nullopt for anything else.
std::optional<std::vector<uint8_t>> Base64DecodeStrict(std::string_view text);

}  // namespace orlix
