// What may be typed into a job-note field: the character rules of a note's
// flags and the length limit, applied as the user types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class PPDXJobNote;

namespace orlix {

bool IsAlpha(char32_t c);  // A to Z, a to z
bool IsDigit(char32_t c);  // 0 to 9

// Whether `c` may stand in `note`. An LCD note takes digits, ASCII letters,
// ",", "-", "." and "_"; otherwise the note's flags decide (any text, comma,
// space, hyphen, digits, letters, decimal). False for a null note.
bool IsValidKey(const PPDXJobNote* note, char32_t c);

// Character classes of the note being edited.
struct JobNoteTextFlags {
  bool numeric = false;  // numeric and not alphabetic
  bool comma = false;    // more than one comma allowed
  bool hyphen = false;   // hyphen allowed
};

// Fills `flags` from the note and answers whether `text` (UTF-8) is longer
// than the note's maximum length; `clipLength` then receives that length.
bool LimitTextLengthOfJobNoteControl(const PPDXJobNote* note, std::string_view text,
                                     JobNoteTextFlags* flags, int64_t* clipLength);

// Index (in characters) of the last character of `text` that is not a digit
// (a comma with the comma flag and a hyphen with the hyphen flag count as
// digits), or -1 when every character is one.
int64_t isNumericText(std::string_view text, const JobNoteTextFlags& flags);

// Whether every character of `text` (UTF-8) has a Mac Roman form.
bool ConvertsToMacRoman(std::string_view text);

// `text` without its first character that `note` does not take; unchanged
// when all are taken. `removedAt` (optional) receives the character index
// removed, or -1.
std::string RemoveFirstInvalidCharacter(const PPDXJobNote* note, std::string_view text,
                                        int64_t* removedAt = nullptr);

// UTF-8 decoding and encoding of one text (bytes that are not UTF-8 decode
// as themselves).
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace orlix
