// Text rules of the job notes as they go into the job: the directory-server
// user name, the login user's full name and the application's text encoding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orlix {

// Longest user name sent, in bytes.
inline constexpr std::size_t kMaxUserNameBytes = 1023;

// The user name as the directory server expects it: scanning from the start,
// the first "/" followed by ":" is doubled unless a "//" comes first; from
// that "/:" or "//" on the text is copied unchanged. Cut to
// kMaxUserNameBytes bytes.
std::string AdjustLdapUserName(std::string_view name);

// The full name of the user running the process (the account's comment field
// up to its first comma), or the login name when the account has none; empty
// when the account cannot be read.
std::string LoginUserFullName();

// The application's text encoding on this platform is UTF-8, so UTF-8 text
// is kept as it is. Text that is not UTF-8 came from the PPD unconverted: it
// is read in the PPD's declared *LanguageEncoding (its name, or null), and
// where that does not fit, byte by byte as ISO Latin-1. Nothing is dropped.
std::string ApplicationTextToUTF8(std::string_view text, const char* language_encoding = nullptr);

}  // namespace orlix

// Writes `text` converted from the application's text encoding to UTF-8 into
// `out` (room for 4 bytes per input byte plus one) and terminates it. Does
// nothing when either pointer is null.
void ConvertTextFromApplicationToUTF8(const char* text, char* out);
