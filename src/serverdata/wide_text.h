// Conversions between wide text (32-bit characters, UTF-32) and UTF-8,
// independent of the process locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orlix {

// UTF-8 form of a wide text; characters that are not Unicode scalar values
// become U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// Wide form of UTF-8 text; nullopt when `text` is not valid UTF-8.
std::optional<std::wstring> Utf8ToWide(std::string_view text);

// Wide form of UTF-8 text in which every byte that does not start a valid
// sequence becomes U+FFFD; for text of unknown origin that must not be lost.
std::wstring Utf8ToWideLossy(std::string_view text);

// Length of the longest prefix of `text` within `limit` bytes that does not
// end inside a multi-byte UTF-8 sequence.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t limit);

}  // namespace orlix
