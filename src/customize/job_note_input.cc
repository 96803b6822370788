/*
 * Checks characters and length for job-note text. Text is decoded into code points, so limits and
 * indexes count characters, not bytes. IsValidKey holds the per-character rules that
 * RemoveFirstInvalidCharacter applies. LimitTextLengthOfJobNoteControl fills the edit flags and
 * reports over-long text.
 */
#include "customize/job_note_input.h"

#include "util/iconv_text.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"

namespace orlix {

bool IsAlpha(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool IsValidKey(const PPDXJobNote* note, char32_t c) {
  if (!note) return false;
  // The rules are tried in order, and any one that holds accepts the character. A decimal note
  // blocks the multi-comma and multi-space rules, but the decimal rule below still accepts ",".
  if (note->IsLCD() &&
      (IsDigit(c) || IsAlpha(c) || c == U',' || c == U'-' || c == U'.' || c == U'_'))
    return true;
  if (note->IsAnyText()) return true;
  if (c == U',' && note->IsMultiComma() && !note->IsDecimal()) return true;
  if (c == U' ' && note->IsMultiSpace() && !note->IsDecimal()) return true;
  if (c == U'-' && (note->IsHyphen() || note->IsNegative())) return true;
  if (IsDigit(c) && note->IsNumeric()) return true;
  if (IsAlpha(c) && note->IsAlpha()) return true;
  if (c == U' ' && note->IsSpace()) return true;
  if ((IsDigit(c) || c == U'.' || c == U',') && note->IsDecimal()) return true;
  return false;
}

bool LimitTextLengthOfJobNoteControl(const PPDXJobNote* note, std::string_view text,
                                     JobNoteTextFlags* flags, int64_t* clipLength) {
  if (!note) return false;
  if (flags) {
    flags->numeric = note->IsNumeric() && !note->IsAlpha();
    flags->comma = note->IsMultiComma();
    flags->hyphen = note->IsHyphen();
  }
  // A maximum of zero or less means no limit. Length counts code points: "ééé" is 6 bytes but 3
  // characters, so a maximum of 3 does not clip it.
  int64_t max = note->MaxLength();
  if (max > 0 && static_cast<int64_t>(DecodeUtf8(text).size()) > max) {
    if (clipLength) *clipLength = max;
    return true;
  }
  return false;
}

int64_t isNumericText(std::string_view text, const JobNoteTextFlags& flags) {
  std::u32string chars = DecodeUtf8(text);
  // Scans from the end. "12a4" answers 2, and an empty text answers -1.
  for (size_t i = chars.size(); i-- > 0;) {
    char32_t c = chars[i];
    bool digit = IsDigit(c) || (c == U',' && flags.comma) || (c == U'-' && flags.hyphen);
    if (!digit) return static_cast<int64_t>(i);
  }
  return -1;
}

bool ConvertsToMacRoman(std::string_view text) {
  return ConvertEncoding(text, "UTF-8", "MACINTOSH").complete;
}

std::string RemoveFirstInvalidCharacter(const PPDXJobNote* note, std::string_view text,
                                        int64_t* removedAt) {
  if (removedAt) *removedAt = -1;
  std::u32string chars = DecodeUtf8(text);
  // Only the first refused character is removed per call. Text with no refused character comes
  // back as its original bytes, not re-encoded.
  for (size_t i = 0; i < chars.size(); ++i) {
    if (!IsValidKey(note, chars[i])) {
      chars.erase(i, 1);
      if (removedAt) *removedAt = static_cast<int64_t>(i);
      return EncodeUtf8(chars);
    }
  }
  return std::string(text);
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 get length 0 and fall to the
    // single-byte path below.
    size_t len = b < 0x80 ? 1 : b < 0xC0 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // A sequence must be complete and carry only continuation bytes. Otherwise its lead byte is
    // kept as its own value and decoding resumes at the next byte, so a lone "\xC3" decodes to
    // U+00C3.
    bool whole = len > 1 && i + len <= text.size();
    for (size_t k = 1; whole && k < len; ++k) {
      unsigned char cb = static_cast<unsigned char>(text[i + k]);
      whole = (cb & 0xC0) == 0x80;
      c = (c << 6) | (cb & 0x3F);
    }
    if (len == 1 || whole) {
      out.push_back(c);
      i += len;
    } else {
      // Such a byte re-encodes through EncodeUtf8 as a two-byte sequence, not as the original
      // byte.
      out.push_back(b);
      ++i;
    }
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      // Every value from 0x10000 up takes the four-byte form.
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace orlix
