// Small helpers for terminated byte strings, shared by the model and panel.
//
// Every helper accepts null pointers and then does nothing (or returns the
// stated fallback); buffers are bounded by the sizes given.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

// Decimal text of `value` ("%d").
std::string num2String(long value);
// Fixed-point text of `value` ("%9.4f": width 9, four decimals).
std::string float2String(double value);
// Leading blanks, an optional sign and decimal digits; 0 for null or no digits.
long string2Number(const char* text);

// Length-byte strings (a length byte followed by up to 255 bytes).
// ctoPStr copies at most 255 bytes of `text` into `out` (256 bytes of room).
void ctoPStr(const char* text, unsigned char* out);
// ptoCStr copies the length-byte string into `out` (256 bytes of room) and
// terminates it.
void ptoCStr(const unsigned char* text, char* out);

// Position of the first `c` in `text`, or -1.
long findChar(const char* text, char c);
// Removes `count` bytes from position `start` in place; a range running past
// the end is cut at the end, a start past the end removes nothing.
void deleteCharRangeInStr(char* text, long start, long count);
// A zero-filled buffer of `size` bytes plus one for the terminator.
std::unique_ptr<char[]> newInitalizedCString(std::size_t size);

// True when `text` is a list of fields separated by ',' or '-' (blanks
// around fields allowed) and every field is 1 to `width` decimal digits.
// Null or empty text is false.
bool validateRangeValues(const char* text, int width);

// Integer value of a wide (32-bit) decimal text, like atoi; 0 for null.
long wtoi(const char32_t* text);

// Replaces every occurrence of `find` in `text` by `replacement`; returns the
// number of replacements. An empty `find` replaces nothing.
int _replace(std::string& text, const std::string& find, const std::string& replacement);
