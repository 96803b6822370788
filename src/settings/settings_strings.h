// Texts in the settings container: the UTF-16 external representation that
// display names are stored in, and readers of text items.
//
// Texts cross this boundary as UTF-8 std::string.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Settings;

// The external representation of `utf8`: a byte-order mark, then the text as
// UTF-16 code units, all in host byte order. Bytes that are not valid UTF-8
// become "?". An empty text gives the mark alone. When `length` is not null it
// receives the size in bytes.
std::vector<std::uint8_t> CFStringToExternal(std::string_view utf8, long* length = nullptr);

// The UTF-8 text of an external representation. A leading byte-order mark
// gives the byte order (and is dropped); without one the bytes are taken in
// host byte order. Null when `bytes` is null, `length` is negative or odd, or
// the units are not valid UTF-16 (a lone surrogate).
std::optional<std::string> ExtenalToCFString(const void* bytes, long length);

// The item's bytes as they are (std::string adds the terminating NUL); null
// when the item is missing, empty or cannot be read.
std::optional<std::string> GetSettingsString(Settings& settings, const unsigned& tag,
                                             const int& id);

// The text of an item holding an external representation; null on the same
// conditions as GetSettingsString or when ExtenalToCFString gives null.
std::optional<std::string> GetSettingsCFString(Settings& settings, const unsigned& tag,
                                               const int& id);
