// Readers and writers of server-data sections in their two carriers: the
// bidi data file text and the queue's PPD attributes ("PPD:" messages).
//
// Readers return the section's bytes in a std::string, which keeps a zero
// byte after them; `count` (when not null) receives the byte count.
#pragma once

#include <cups/ppd.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Section `key` from bidi data file text. Null for a null key or empty text,
// or when growing the output fails; a section that is not present reads as
// 0 bytes. A corrupt chunk ends the section with what was read.
std::optional<std::string> stringReadData(std::string_view text, const char* key,
                                          std::size_t* count);
std::optional<std::string> stringReadData(const char* text, const char* key, std::size_t* count);

// Encodes `count` bytes as bidi data file lines for section `key`, appends
// them to `out` (when not null) and writes them to standard error. Nothing
// happens, and false is returned, for an unusable key, more than 16 MiB, or
// null bytes with a non-zero count.
bool fileWriteData(const char* key, const void* bytes, std::size_t count, std::string* out);

// Section `key` (the full attribute prefix, e.g. "VXPopupJnData") from an
// open PPD. Null for a null PPD or key; a missing section reads as 0 bytes.
std::optional<std::string> ppdxReadData(ppd_file_t* ppd, const char* key, std::size_t* count);

// Writes section `key` as "PPD:" update message lines to standard error,
// for the print system to store as PPD attributes. Same refusals as
// fileWriteData.
bool ppdxWriteData(const char* key, const void* bytes, std::size_t count);
