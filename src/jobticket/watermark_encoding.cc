/*
 * Picks the encoding a watermark's text is sent in and finds the characters of a UTF-8 text that
 * this encoding cannot hold. CharacterLength splits the text into characters, and each distinct
 * non-ASCII one is converted alone through ConvertEncoding. Characters whose conversion is
 * incomplete are collected. NameCharacters then turns that list into a message, using CodePoint.
 * WatermarkTextEncoding is the one place where language and font choose the encoding, and
 * KAVWatermark::GetWMTextInHex converts with the same choice.
 */
#include "jobticket/watermark_encoding.h"

#include <algorithm>
#include <cstdio>

#include "jobticket/kav_watermark.h"
#include "util/iconv_text.h"

namespace orlix {
namespace {

// The bytes of the UTF-8 character starting at `i` (one byte when it is
// malformed: that byte alone is reported).
std::size_t CharacterLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // Length from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4,
  // anything else 0; e.g. 0xE7 >> 4 is 0xE, so 3.
  const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  // A bad lead, a sequence running past the end or a wrong continuation byte all give 1, so the
  // scan always advances and reports that byte alone.
  if (length == 0 || i + length > text.size()) return 1;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  return length;
}

// The code point of a well-formed UTF-8 character; -1 for a lone byte.
long CodePoint(std::string_view c) {
  const auto lead = static_cast<unsigned char>(c[0]);
  // A lone byte is ASCII below 0x80; otherwise it is a malformed byte split off by
  // CharacterLength, marked -1.
  if (c.size() == 1) return lead < 0x80 ? lead : -1;
  // 0x7F >> size keeps the lead's payload bits (0x0F for three bytes); E7 B4 99 builds 0x7, then
  // 0x1F4, then 0x7D19.
  long cp = lead & (0x7F >> c.size());
  for (std::size_t k = 1; k < c.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(c[k]) & 0x3F);
  return cp;
}

std::vector<std::string> CharactersNotIn(std::string_view text, const char* encoding) {
  std::vector<std::string> missing;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = CharacterLength(text, i);
    const std::string c(text.substr(i, length));
    i += length;
    // Linear search over what was already found, so each character is reported once, in first-seen
    // order.
    if (std::find(missing.begin(), missing.end(), c) != missing.end()) continue;
    if (length == 1 && static_cast<unsigned char>(c[0]) < 0x80) continue;  // ASCII: every encoding here has it
    // Converting one character at a time ties an incomplete result to exactly this character.
    if (!ConvertEncoding(c, "UTF-8", encoding).complete) missing.push_back(c);
  }
  return missing;
}

}  // namespace

// Order matters: Chinese gets GBK whatever the font; Japanese gets CP932 only with a font name
// ending in -H or -V; every other case, other Japanese fonts included, falls to Latin 9.
const char* WatermarkTextEncoding(std::string_view language, std::string_view font_name) {
  if (language == "Chinese") return "GBK";
  if (language == "Russian" || language == "Turkish" || language == "Polish" || language == "Czech") return "UTF-8";
  if (language == "Japanese" && IsVerticalCapableFont(std::string(font_name).c_str())) return "CP932";
  return "ISO-8859-15";
}

std::vector<std::string> UnprintableWatermarkCharacters(std::string_view text, std::string_view language,
                                                        std::string_view font_name) {
  return CharactersNotIn(text, WatermarkTextEncoding(language, font_name));
}

std::string NameCharacters(const std::vector<std::string>& characters) {
  std::string out;
  for (const std::string& c : characters) {
    if (!out.empty()) out += ", ";
    const long cp = CodePoint(c);
    char code[24];
    // A malformed byte has no code point, so only its hex value is shown, e.g. "byte 0xFF".
    if (cp < 0) {
      std::snprintf(code, sizeof code, "byte 0x%02X", static_cast<unsigned char>(c[0]));
      out += code;
      continue;
    }
    // %04lX pads to four digits but allows more, so U+1F600 keeps all five; 24 bytes hold any of
    // these.
    std::snprintf(code, sizeof code, "U+%04lX", cp);
    out += "\u201C" + c + "\u201D (" + code + ")";
  }
  return out;
}

}  // namespace orlix
