// CBuffer: append helpers.
#include "serverdata/buffer.h"

#include <sstream>

// The return value counts code units in the view, not bytes.
long CBuffer::AddString(std::wstring_view text) {
  wide_.append(text);
  return static_cast<long>(text.size());
}

long CBuffer::AddCString(std::string_view text) {
  narrow_.append(text);
  return static_cast<long>(text.size());
}

// The number goes through a wide stream, so its digits land in the wide text and the narrow text
// stays untouched.
long CBuffer::AddInt(long value) {
  std::wostringstream text;
  text << value;
  return AddString(text.str());
}

long CBuffer::AddFloat(double value) {
  std::wostringstream text;
  text << value;
  return AddString(text.str());
}
