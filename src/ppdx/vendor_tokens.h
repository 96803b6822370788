// Token helpers of the vendor keyword readers.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "ppdx/ppd_limits.h"

class PPDStream;

namespace orlix {
// A token copied out of its line as a C string, on the stack: the readers
// hand most tokens to lookups that take C strings and keep none of them.
class PPDToken {
 public:
  // Empty; only the first byte is set (a token is written over at once).
  PPDToken() { bytes_[0] = '\0'; }
  std::string_view view() const { return {bytes_, size_}; }
  operator std::string_view() const { return view(); }
  const char* c_str() const { return bytes_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string str() const { return std::string(view()); }
  // Copies `text` (at most 255 bytes, as a token is) and terminates it.
  void Assign(std::string_view text) {
    if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());  // an empty view may be null
    size_ = text.size();
    bytes_[size_] = '\0';
  }

 private:
  char bytes_[kLineSizeLimit];
  std::size_t size_ = 0;
};

// One token (at most 255 bytes) read with `delimiters`; the result of the
// underlying reader (true when the token as read was not empty).
bool ReadToken(PPDStream& stream, std::string* token, const char* delimiters, bool strip);
bool ReadToken(PPDStream& stream, PPDToken* token, const char* delimiters, bool strip);
// Inline: the block readers test every line against a few literal
// prefixes, which the compiler then compares without a call.
inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}
}  // namespace orlix
