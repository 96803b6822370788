// Text conversion between character encodings through glibc iconv.
#pragma once

#include <string>
#include <string_view>

namespace orlix {

// Converts `input` from encoding `from` to encoding `to` (iconv names). The
// result holds everything converted up to the first character that cannot be
// converted (or the end); `complete` tells whether that was the end. An
// unknown encoding converts nothing.
struct ConvertedText {
  std::string bytes;
  bool complete = false;
};
ConvertedText ConvertEncoding(std::string_view input, const char* from, const char* to);

}  // namespace orlix
