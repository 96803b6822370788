// CBuffer: builds a section text, wide and narrow side by side.
#pragma once

#include <string>
#include <string_view>

class CBuffer {
 public:
  // Each returns the number of characters added.
  long AddString(std::wstring_view text);
  long AddCString(std::string_view text);
  // The number's decimal text, appended to the wide text (floats with 6
  // significant digits).
  long AddInt(long value);
  long AddFloat(double value);

  std::wstring GetStringData() const { return wide_; }
  const std::string& GetCStrData() const { return narrow_; }

 private:
  std::wstring wide_;
  std::string narrow_;
};
