// The per-user record of the popup job notes, kept in the queue's PPD as
// the section "PopupJnData": a property-list dictionary from login name to
// that user's text. Reads come from the destination PPD; writes go to the
// queue as a "command_PopupJnData" command job (not waited for).
#pragma once

#include <cstddef>
#include <string>

// Copies the current user's text (UTF-8) into `buffer` (at most `capacity`
// bytes with a terminator; a longer text is cut at a character boundary)
// and its byte count into *length. 0 on success, also for an empty section
// (empty text); 1 without a destination PPD, for a section that is not a
// dictionary, or without an entry for the user (empty text). `name` is not
// used.
int VXPDEDataRead(const char* name, char* buffer, std::size_t capacity, std::size_t* length);
// The same into a string.
int VXPDEDataRead(const char* name, std::string* text);

// Sets the current user's entry to `text` (UTF-8, up to its terminator),
// keeping every other user's entry, and sends the dictionary to the queue.
// 0, or 1 without a destination PPD or when the command cannot be sent.
// `name` and `length` are not used.
int VXPDEDataWrite(const char* name, const char* text, std::size_t length);

// Converts `text` from Mac Roman (or Shift JIS while the job notes are
// Japanese) to UTF-8 in one process-wide 255-byte buffer and returns it; a
// second call overwrites the first result. Failures give
// "[conv from MR or SJ failed]" or "[MR or SJ conv to UTF8 failed]".
const char* macRomanToUTF8(const char* text);

namespace orlix {

// Whether the popup job notes are Japanese (the source of macRomanToUTF8).
void SetPopupJobNotesJapanese(bool japanese);
bool PopupJobNotesJapanese();

// The login name of the user running the process; empty when unknown.
std::string CurrentLoginName();

}  // namespace orlix
