// Base64 forms on Nettle's codec.
#include "crypto/base64.h"

#include <cstring>

namespace {

constexpr unsigned kLineLength = 64;

// Tests only the 64-character standard alphabet; '=' and line feeds fail here, so Decode skips
// line feeds and relies on its own loop condition to stop at '='.
bool InAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '+' || c == '/';
}

}  // namespace

size_t Base64Encoder::EncodedSize(size_t len, int breakLines) {
  size_t chars = BASE64_ENCODE_RAW_LENGTH(len);
  // One line feed per complete 64-character line, matching Encode's loop. For example, 100 bytes
  // give 136 characters and 136 / 64 = 2 breaks, so 138 bytes; 48 bytes give exactly 64 characters
  // plus a trailing break.
  return breakLines ? chars + chars / kLineLength : chars;
}

int Base64Encoder::Encode(const unsigned char* in, unsigned len, char* out, int breakLines) {
  if (out == nullptr || (in == nullptr && len != 0)) return 0;
  const size_t chars = BASE64_ENCODE_RAW_LENGTH(len);
  if (!breakLines) {
    base64_encode_raw(out, len, in);
    return static_cast<int>(chars);
  }
  // The raw encoder writes one contiguous run, so the text goes into a scratch string first and is
  // then copied out with the breaks inserted.
  std::string plain(chars, '\0');
  base64_encode_raw(plain.data(), len, in);
  size_t written = 0;
  for (size_t i = 0; i < chars; ++i) {
    out[written++] = plain[i];
    if ((i + 1) % kLineLength == 0) out[written++] = '\n';
  }
  return static_cast<int>(written);
}

int Base64Decoder::Decode(const char* in, unsigned len, unsigned char* out) {
  // Reset before the argument checks so CharactersTaken reports 0 after an early return too.
  taken_ = 0;
  if (in == nullptr || len == 0 || out == nullptr) return 0;
  base64_decode_init(&context_);
  size_t produced = 0;
  // Example: "QQ==" feeds 'Q' and 'Q', which complete one byte, then the loop stops at the first
  // '='; the result is 1 and taken_ is 2.
  for (unsigned i = 0; i < len && in[i] != '='; ++i) {
    if (!InAlphabet(in[i])) continue;
    // Nettle hands out each byte as soon as its eight bits are in, which is
    // what makes short trailing groups come out without padding.
    int got = base64_decode_single(&context_, out + produced, in[i]);
    if (got > 0) produced += static_cast<size_t>(got);
    // Counts every accepted alphabet character, including those that completed no byte yet.
    ++taken_;
  }
  return static_cast<int>(produced);
}

namespace orlix {

std::string Base64Encode(std::span<const uint8_t> data) {
  std::string text(BASE64_ENCODE_RAW_LENGTH(data.size()), '\0');
  base64_encode_raw(text.data(), data.size(), data.data());
  return text;
}

std::optional<std::vector<uint8_t>> Base64DecodeStrict(std::string_view text) {
  base64_decode_ctx context;
  base64_decode_init(&context);
  // BASE64_DECODE_LENGTH is an upper bound; produced enters as that capacity and comes back as the
  // real count, which the resize trims to.
  std::vector<uint8_t> data(BASE64_DECODE_LENGTH(text.size()));
  size_t produced = data.size();
  // The final call fails when the input stopped partway through a group, so truncated text is
  // refused as well as bad characters.
  if (!base64_decode_update(&context, &produced, data.data(), text.size(), text.data()) ||
      !base64_decode_final(&context)) {
    return std::nullopt;
  }
  data.resize(produced);
  return data;
}

}  // namespace orlix
