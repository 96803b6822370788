// Small helpers for terminated byte strings.
#include "util/string_helpers.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

// The 32-byte buffer holds any 64-bit long with its sign and terminator; -42 gives "-42".
std::string num2String(long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%ld", value);
  return buffer;
}

// Pads to at least nine characters with four decimals, so 3.5 gives "   3.5000"; longer numbers
// are not cut to nine.
std::string float2String(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%9.4f", value);
  return buffer;
}

namespace {

// Shared by the narrow and wide parsers: saturates instead of overflowing.
template <class Char>
long ParseDecimal(const Char* text) {
  // Null gives 0, as does text without digits; parsing stops at the first non-digit, so "12ab"
  // gives 12.
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = (*text++ == '-');
  long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    int digit = static_cast<int>(*text - '0');
    // The check comes before multiplying, so value * 10 + digit never passes LONG_MAX; on overflow
    // the result saturates to LONG_MAX, or to LONG_MIN after a minus sign.
    if (value > (LONG_MAX - digit) / 10) return negative ? LONG_MIN : LONG_MAX;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

}  // namespace

long string2Number(const char* text) { return ParseDecimal(text); }

long wtoi(const char32_t* text) { return ParseDecimal(text); }

void ctoPStr(const char* text, unsigned char* out) {
  if (out == nullptr) return;
  // strnlen caps the length at 255 so it fits the one length byte; null text writes a length byte
  // of 0.
  std::size_t n = text ? strnlen(text, 255) : 0;
  out[0] = static_cast<unsigned char>(n);
  if (n) std::memcpy(out + 1, text, n);
}

void ptoCStr(const unsigned char* text, char* out) {
  if (out == nullptr) return;
  // The length byte says how many bytes follow; out needs room for that many plus the terminator.
  std::size_t n = text ? text[0] : 0;
  if (n) std::memcpy(out, text + 1, n);
  out[n] = '\0';
}

long findChar(const char* text, char c) {
  if (text == nullptr) return -1;
  const char* at = std::strchr(text, c);
  // strchr finds the terminator itself when c is '\0', so that case is forced to -1.
  return (at && c != '\0') ? at - text : -1;
}

void deleteCharRangeInStr(char* text, long start, long count) {
  if (text == nullptr || start < 0 || count <= 0) return;
  std::size_t length = std::strlen(text);
  if (static_cast<std::size_t>(start) >= length) return;
  std::size_t end = static_cast<std::size_t>(start) + static_cast<std::size_t>(count);
  if (end > length) end = length;
  // Moves the tail, terminator included, down over the removed bytes; "abcdef" with start 1 and
  // count 2 becomes "adef".
  std::memmove(text + start, text + end, length - end + 1);
}

std::unique_ptr<char[]> newInitalizedCString(std::size_t size) {
  return std::make_unique<char[]>(size + 1);  // value-initialized: zeros
}

bool validateRangeValues(const char* text, int width) {
  if (text == nullptr || *text == '\0' || width <= 0) return false;
  int digits = 0;
  bool in_field = false;    // digits seen in the current field
  bool after_blank = false; // a blank followed the digits
  // Reads up to and including the terminator. Each field must be digits with no blank inside them,
  // so with width 3 "1-20, 300" is true, while "1 2", "1,,2", "1," and "1234" are false.
  for (const char* p = text;; ++p) {
    char c = *p;
    if (c >= '0' && c <= '9') {
      if (after_blank || ++digits > width) return false;
      in_field = true;
    } else if (c == ' ' || c == '\t') {
      after_blank = in_field;
    } else if (c == ',' || c == '-' || c == '\0') {
      if (!in_field) return false;
      if (c == '\0') return true;
      digits = 0;
      in_field = after_blank = false;
    } else {
      return false;
    }
  }
}

int _replace(std::string& text, const std::string& find, const std::string& replacement) {
  if (find.empty()) return 0;
  int replaced = 0;
  for (std::size_t at = text.find(find); at != std::string::npos;
       at = text.find(find, at + replacement.size())) {
    text.replace(at, find.size(), replacement);
    ++replaced;
  }
  return replaced;
}
