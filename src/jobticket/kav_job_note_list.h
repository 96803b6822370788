// The job notes of a print job: comment lines for the notes the print server
// reads by name, each note's own feature code (encrypted where the PPD asks
// for it), the user-authentication tag and the N-up layout comments.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "host/host_calls.h"

class KAVJobTicket;
class KAVPPD;
class PPDXJobNote;

// Number of rows in the table of notes the server reads by name.
inline constexpr short kJobNoteSpecialCount = 9;

// One job note of the list (the note is not owned).
class KAVJobNote {
 public:
  KAVJobNote(KAVPPD* model, PPDXJobNote* note, bool forceNotesOn);

  // True and the row of the note in the table of named notes, or false and -1.
  bool specialKeyword(short* index) const;
  // With a null `out`: the text's length + 1, or 0 when the note has no or
  // an empty text. Otherwise also copies the text (terminated) into `out`.
  int getUserData(char* out) const;
  // The note's user-visible name, same conventions.
  int getTitle(char* out) const;
  // Copies the keyword (terminated); nothing for a null `out`.
  void getKeyword(char* out) const;
  // False only for a two-character-field note whose text is not such a list.
  bool checkRangeValues(const char* text) const;
  // Encrypts `text` as the PPD asks (key row, AES or DES) into `out`, which
  // holds 257 bytes: at most 256 hexadecimal characters and a terminator.
  // False, `out` emptied, when there is no key material (then the text must
  // not go into the job at all).
  bool encryptNote(const char* text, char* out) const;

  PPDXJobNote* note() const { return note_; }
  bool notesOn() const { return notes_on_; }

 private:
  KAVPPD* model_;      // not owned
  PPDXJobNote* note_;  // not owned
  bool notes_on_;
};

class KAVJobNoteList {
 public:
  // Every job note of the model in model order except "*VXControlBar".
  // `useEntered` forces every note on and records process-wide that the
  // user name is not yet initialised.
  KAVJobNoteList(KAVPPD* model, bool useEntered);

  // The orientation reported in the layout comments (1 to 4).
  void setOrientation(int orientation) { orientation_ = orientation; }
  int orientation() const { return orientation_; }

  // Adds the layout comments and every note's fragments to `ticket`.
  // Answers 0, or -50 for a null ticket.
  int outInjectionData(KAVJobTicket* ticket, PMPrintSettings settings);

  // The first entry whose keyword equals `keyword`, or null.
  KAVJobNote* find(const char* keyword);

  std::size_t count() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::vector<KAVJobNote>& entries() const { return entries_; }

 private:
  // The note's feature code at kSiteFeature, with the text encrypted when the
  // note is so marked; nothing when the code is empty or cannot be made
  // without showing the text.
  void AddFeatureCode(KAVJobTicket& ticket, const KAVJobNote& entry);

  KAVPPD* model_;  // not owned
  int orientation_ = 1;
  std::vector<KAVJobNote> entries_;
};

namespace orlix {

// The table of named notes: keyword and comment-line head of a row.
const char* JobNoteSpecialKeyword(short index);
const char* JobNoteCommentHead(short index);

// The layout comments for the print settings' N-up layout: none without
// N-up; otherwise "%%MacCoreNUp: true\n" and the orientation line, the
// orientation turned for layouts of 2 or 6 pages per sheet.
std::vector<std::string> NUpLayoutComments(PMPrintSettings settings, int orientation);

// Process-wide: whether the user name was already initialised when the
// current job-note list was built (then an empty directory user name is
// not replaced by the login user's name).
bool UserNameAlreadyInitialised();

}  // namespace orlix
