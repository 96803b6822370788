// UTF-32 <-> UTF-8 without the C library's locale-dependent conversions.
#include "serverdata/wide_text.h"

namespace orlix {
namespace {

// Encodes one code point as one to four UTF-8 bytes; values above U+10FFFF and the surrogate range
// D800–DFFF have no UTF-8 form and are written as U+FFFD instead.
void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  // Example: for c = 0xE9 the two-byte branch applies, giving 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 |
  // (0xE9 & 0x3F) = 0xA9.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  // One byte per character is the exact size for ASCII text; longer sequences grow the string as
  // needed.
  out.reserve(text.size());
  // Each wchar_t is taken as a whole code point; a negative value from a signed wchar_t converts
  // to a number above 0x10FFFF and so becomes U+FFFD.
  for (wchar_t c : text) AppendUtf8(out, static_cast<char32_t>(c));
  return out;
}

namespace {

// Length of the valid sequence at the start of `text` and its character;
// 0 when the first byte does not start a valid sequence.
std::size_t DecodeOne(std::string_view text, char32_t* out) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  unsigned char lead = byte(0);
  // The lead byte gives the count of continuation bytes: 0xxxxxxx none, 110xxxxx one, 1110xxxx
  // two, 11110xxx three; a stray continuation byte or 0xF8–0xFF gets 4 and is refused.
  std::size_t extra = lead < 0x80           ? 0
                      : (lead & 0xE0) == 0xC0 ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                              : 4;
  // extra >= size means the sequence would run past the end, for example a two-byte lead as the
  // last byte.
  if (extra == 4 || extra >= text.size()) return 0;
  // The mask keeps only the payload bits of the lead: 0x3F >> 1 = 0x1F for two-byte leads, 0x0F
  // for three and 0x07 for four.
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(k) & 0x3F);
  }
  // Each length has a smallest value it may encode, which refuses overlong forms: C0 80 decodes to
  // 0 but two bytes need at least 0x80.
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *out = c;
  return extra + 1;
}

}  // namespace

std::wstring Utf8ToWideLossy(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    // substr(i) passes only the rest of the text, so index 0 in DecodeOne is the current byte.
    std::size_t used = DecodeOne(text.substr(i), &c);
    out += static_cast<wchar_t>(used == 0 ? 0xFFFD : c);
    // After an invalid byte only that byte is skipped, so a valid sequence right behind it still
    // decodes: "\xFF" followed by "A" gives U+FFFD then "A".
    i += used == 0 ? 1 : used;
  }
  return out;
}

std::size_t Utf8PrefixLength(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  // text[limit] is the first byte that does not fit; if it is a continuation byte, its character
  // began earlier and is dropped whole. Example: "é" (C3 A9) with limit 1 steps back from index 1
  // to 0, so the prefix is empty.
  std::size_t end = limit;
  // Step back over continuation bytes to the start of the cut character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

std::optional<std::wstring> Utf8ToWide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char lead = byte(i);
    std::size_t extra = lead < 0x80           ? 0
                        : (lead & 0xE0) == 0xC0 ? 1
                        : (lead & 0xF0) == 0xE0 ? 2
                        : (lead & 0xF8) == 0xF0 ? 3
                                                : 4;
    // A truncated final sequence makes the whole text invalid here, whereas the lossy decoder
    // replaces it.
    if (extra == 4 || i + extra >= text.size()) return std::nullopt;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out += static_cast<wchar_t>(c);
    i += extra + 1;
  }
  return out;
}

}  // namespace orlix
