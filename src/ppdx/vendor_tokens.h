// Token helpers of the vendor keyword readers.
#pragma once

#include <string>
#include <string_view>

class PPDStream;

namespace orlix {
// One token (at most 255 bytes) read with `delimiters`; the result of the
// underlying reader (true when the token as read was not empty).
bool ReadToken(PPDStream& stream, std::string* token, const char* delimiters, bool strip);
bool StartsWith(std::string_view text, std::string_view prefix);
}  // namespace orlix
