/*
 * Builds a print job's job-note fragments. The list constructor collects the model's job-note
 * controls and converts mailbox and data-file paths to UTF-8 where the UTF-8 version asks for it.
 * outInjectionData then adds the layout comments first. It then walks the entries in model order,
 * adding a comment line at kSiteJobNoteComment for each note in the table of named notes and the
 * note's feature code at kSiteFeature. The user-name row must be met before the password row,
 * since the authentication token is built from the user name found earlier in the same walk.
 */
#include "jobticket/kav_job_note_list.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "crypto/credential_token.h"
#include "crypto/secure_wipe.h"
#include "jobticket/job_note_cipher.h"
#include "jobticket/job_note_text.h"
#include "jobticket/kav_job_ticket.h"
#include "jobticket/model_lookup.h"
#include "ppdx/model_options.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "util/log.h"
#include "util/postscript_text.h"
#include "util/string_helpers.h"

namespace {

struct SpecialRow {
  const char* keyword;
  const char* head;
};

// Rows are addressed by position: kUserNameIndex and kPasswordIndex name rows 6 and 7, so
// reordering rows breaks them. The user-name row has an empty head because its comment line is
// added empty.
constexpr std::array<SpecialRow, kJobNoteSpecialCount> kSpecialRows = {{
    {"*Notes1", "%%KAVCustom1: "},
    {"*Notes2", "%%KAVCustom2: "},
    {"*Instruct", "%%KAVCustom3: "},
    {"*Notes3", "%%KAVCustom4: "},
    {"*Resume", "%%PersPassword: "},
    {"*DeptPassword", "%%DeptPassword: "},
    {"*VXUserAuthName", ""},
    {"*VXUserAuthPwd", "%%KAVUATag: "},
    {"*KAVPrintTime", "%%KAVPrintTime: "},
}};

constexpr short kUserNameIndex = 6;
constexpr short kPasswordIndex = 7;

// 256 hex characters plus the terminator: the size of every buffer handed to encryptNote.
constexpr std::size_t kEncryptedRoom = orlix::kMaxEncryptedNoteHex + 1;

// Process-wide and overwritten by each list constructor. When true, an empty directory user name
// is not replaced by the login user's full name.
bool g_user_name_initialised = false;

bool SpecialOptionIs(KAVPPD* model, const char* keyword, const char* value) {
  const char* actual = orlix::SpecialOptionValue(model, keyword);
  return actual != nullptr && std::strcmp(actual, value) == 0;
}

// Reads a number of the print settings; `fallback` when missing or not one.
int SettingsInteger(PMPrintSettings settings, std::string_view key, int fallback) {
  orlix::PlistValue value;
  if (PMPrintSettingsGetValue(settings, key, &value) != orlix::kHostOk) return fallback;
  // A real is truncated toward zero, so a stored 2.9 rows reads as 2.
  if (const std::int64_t* number = value.AsInteger()) return static_cast<int>(*number);
  if (const double* real = value.AsReal()) return static_cast<int>(*real);
  return fallback;
}

bool SettingsFlag(PMPrintSettings settings, std::string_view key) {
  orlix::PlistValue value;
  if (PMPrintSettingsGetValue(settings, key, &value) != orlix::kHostOk) return false;
  if (const bool* flag = value.AsBoolean()) return *flag;
  // An integer also counts as a flag, any non-zero value meaning true.
  if (const std::int64_t* number = value.AsInteger()) return *number != 0;
  return false;
}

std::string NoteText(const PPDXJobNote* note) {
  const char* text = note->GetNotes();
  return text != nullptr ? text : "";
}

}  // namespace

// ---- KAVJobNote ----

KAVJobNote::KAVJobNote(KAVPPD* model, PPDXJobNote* note, bool forceNotesOn)
    : model_(model), note_(note), notes_on_(forceNotesOn || (note != nullptr && note->GetNotesOnValue())) {}

bool KAVJobNote::specialKeyword(short* index) const {
  const char* keyword = note_ != nullptr ? note_->Keyword() : nullptr;
  // The loop condition also covers a null keyword, so a note without one falls through to -1.
  for (short i = 0; keyword != nullptr && i < kJobNoteSpecialCount; ++i) {
    if (std::strcmp(keyword, kSpecialRows[i].keyword) == 0) {
      if (index != nullptr) *index = i;
      return true;
    }
  }
  if (index != nullptr) *index = -1;
  return false;
}

int KAVJobNote::getUserData(char* out) const {
  const char* text = note_ != nullptr ? note_->GetNotes() : nullptr;
  // A null note, a null text and an empty text all answer 0. For rows other than user name and
  // password, outInjectionData takes that as nothing to send.
  if (text == nullptr || *text == '\0') {
    if (out != nullptr) *out = '\0';
    return 0;
  }
  const std::size_t length = std::strlen(text);
  // The caller must give room for the whole text; a call with a null `out` answers that size.
  if (out != nullptr) std::memcpy(out, text, length + 1);
  return static_cast<int>(length + 1);
}

int KAVJobNote::getTitle(char* out) const {
  const char* title = note_ != nullptr ? note_->UserName() : nullptr;
  if (title == nullptr || *title == '\0') {
    if (out != nullptr) *out = '\0';
    return 0;
  }
  const std::size_t length = std::strlen(title);
  if (out != nullptr) std::memcpy(out, title, length + 1);
  return static_cast<int>(length + 1);
}

void KAVJobNote::getKeyword(char* out) const {
  if (out == nullptr) return;
  const char* keyword = note_ != nullptr ? note_->Keyword() : nullptr;
  std::strcpy(out, keyword != nullptr ? keyword : "");
}

bool KAVJobNote::checkRangeValues(const char* text) const {
  // Notes without two-character fields accept any text.
  if (note_ == nullptr || !note_->IsTwoCharFields()) return true;
  return validateRangeValues(text, 2);
}

bool KAVJobNote::encryptNote(const char* text, char* out) const {
  if (out == nullptr) return false;
  *out = '\0';
  if (text == nullptr || note_ == nullptr) return false;
  // The key row and the algorithm are read from the model's special options on each call, so they
  // follow the PPD the model holds.
  std::optional<std::string> hex =
      orlix::EncryptJobNoteText(text, orlix::SpecialOptionValue(model_, "*UseSpecialKey"),
                                orlix::SpecialOptionValue(model_, "*UseSpecialAlgorithm"),
                                note_->IsAESEncrypt());
  if (!hex) return false;
  // At most kEncryptedRoom bytes are copied and the last one is terminated, so `out` must hold 257
  // bytes.
  std::memcpy(out, hex->c_str(), std::min(hex->size() + 1, kEncryptedRoom));
  out[kEncryptedRoom - 1] = '\0';
  return true;
}

// ---- KAVJobNoteList ----

KAVJobNoteList::KAVJobNoteList(KAVPPD* model, bool useEntered) : model_(model) {
  // A true `useEntered` marks the user name as not yet initialised, which lets an empty directory
  // user name later fall back to the login user's full name.
  g_user_name_initialised = !useEntered;

  const char* version = orlix::SpecialOptionValue(model, "*VXUTF8_Version");
  // A missing or non-numeric value gives version 0. That skips the path conversion below but,
  // being below 5, lets UTF-8 notes be converted in outInjectionData.
  orlix::SetUTF8Version(version != nullptr ? std::atoi(version) : 0);

  for (PPDXControl* control : orlix::ModelControls(model)) {
    if (control->Type() != kCntlJobNote) continue;
    auto* note = static_cast<PPDXJobNote*>(control);
    const char* keyword = note->Keyword();
    if (keyword == nullptr || std::strcmp(keyword, "*VXControlBar") == 0) continue;

    // Mailbox and data-file paths go to the server as UTF-8 from version 3
    // on, unless the popup job notes' texts are marked as not UTF-8 while
    // popup notes are about (or before the notes were set up).
    const orlix::PopupJobNoteState& popup = orlix::PopupJobNotes();
    // Example: at version 3 a "*VXMailboxName" note is converted unless the popup notes are marked
    // not UTF-8 and either one exists or the popup state is not yet initialised.
    if (orlix::UTF8Version() >= 3 &&
        (std::strcmp(keyword, "*VXMailboxName") == 0 || std::strcmp(keyword, "*VXVDPFilePath") == 0) &&
        !(popup.notUTF8 && (popup.popupNoteExists || !popup.initialized))) {
      const std::string text = NoteText(note);
      const std::string utf8 = orlix::ApplicationTextToUTF8(text, note->LanguageEncoding());
      // The note is written back only when the conversion changed the text.
      if (utf8 != text) {
        myNSLog("job note path converted to UTF-8");
        note->SetNotes(utf8.c_str());
      }
    }
    // `useEntered` is passed as forceNotesOn, so every entry is on when it is set.
    entries_.emplace_back(model, note, useEntered);
  }
}

KAVJobNote* KAVJobNoteList::find(const char* keyword) {
  if (keyword == nullptr) return nullptr;
  for (KAVJobNote& entry : entries_) {
    // Entries hold only notes taken from the model's controls, which were dereferenced when the
    // list was built, so note() is non-null here.
    const char* own = entry.note()->Keyword();
    if (own != nullptr && std::strcmp(own, keyword) == 0) return &entry;
  }
  return nullptr;
}

int KAVJobNoteList::outInjectionData(KAVJobTicket* ticket, PMPrintSettings settings) {
  if (ticket == nullptr) return -50;

  // Layout comments precede every note fragment in the ticket.
  for (const std::string& line : orlix::NUpLayoutComments(settings, orientation_)) {
    ticket->Add(kSiteLayoutComment, line);
  }

  // Both options must equal "True" exactly; any other spelling counts as off.
  const bool ldap = SpecialOptionIs(model_, "*KAVAuthenticateWithLDAP", "True");
  const bool copier_auth = SpecialOptionIs(model_, "*CopierUserAuth", "True");
  bool user_established = false;
  std::string user_name;

  for (KAVJobNote& entry : entries_) {
    PPDXJobNote* note = entry.note();
    short index = -1;
    entry.specialKeyword(&index);
    // Notes with no text are skipped, except the user-name and password rows. Those still add
    // their comment line even with an empty text.
    if (entry.getUserData(nullptr) == 0 && index != kUserNameIndex && index != kPasswordIndex) continue;

    bool feature_code = true;
    // Notes outside the table add no comment line, only their feature code.
    if (index >= 0) {
      std::string text = NoteText(note);
      // UTF-8-marked texts are converted below version 5 or for Japanese popup notes. The
      // converted text is stored back, so the feature code uses it too.
      if (note->IsUTF8() && (orlix::UTF8Version() < 5 || orlix::PopupJobNotes().japanese)) {
        text = orlix::ApplicationTextToUTF8(text, note->LanguageEncoding());
        note->SetNotes(text.c_str());
      }
      std::string line = kSpecialRows[index].head;
      const bool encrypted = note->IsEncrypt() || note->IsAESEncrypt();

      // The password row is never hex-encrypted here even when marked; it goes into the
      // authentication token instead.
      if (!text.empty() && encrypted && index != kPasswordIndex) {
        char hex[kEncryptedRoom];
        // On failure neither the comment line nor the feature code is added, so that note is not
        // sent in the clear.
        if (!entry.encryptNote(text.c_str(), hex)) {
          orlix::LogLine(orlix::LogLevel::kWarning,
                         std::string("job notes: ") + note->Keyword() + " left out: it cannot be encrypted");
          orlix::SecureWipe(text);
          continue;
        }
        line += hex;
        line += '\n';
        ticket->Add(kSiteJobNoteComment, line);
      } else if (index == kPasswordIndex) {
        // The password's feature code is off unless a token is made and "*CopierUserAuth" is
        // "True".
        feature_code = false;
        // user_established is set only by an earlier user-name row with LDAP on. Otherwise the tag
        // line carries only its head.
        if (user_established) {
          char* token = nullptr;
          if (AUTH_packAndEncrypt(user_name.c_str(), text.c_str(), "", orlix::kUALDomainTypeUser, 0, &token) == 0 &&
              token != nullptr) {
            line += token;
            line += '\n';
            feature_code = copier_auth;
          } else {
            orlix::LogLine(orlix::LogLevel::kWarning,
                           "job notes: user-authentication token cannot be made; tag left empty");
          }
          // The token buffer is released on both paths, after its text was copied into the line.
          AUTH_freeBuffer(&token);
        }
        ticket->Add(kSiteJobNoteComment, line);
      } else if (index == kUserNameIndex) {
        if (ldap) {
          if (!text.empty()) {
            user_name = orlix::AdjustLdapUserName(text);
            note->SetNotes(user_name.c_str());
          } else {
            // When the user name was already initialised, an empty directory name stays empty;
            // otherwise the running user's full name is used.
            user_name = g_user_name_initialised ? std::string() : orlix::LoginUserFullName();
          }
          // Only this local copy is converted; the note keeps the adjusted name unconverted.
          if (!user_name.empty()) user_name = orlix::ApplicationTextToUTF8(user_name, note->LanguageEncoding());
          user_established = true;
          // Without LDAP, feature_code stays true and the row's feature code is added.
          feature_code = copier_auth;
        }
        // The row's comment line is empty; the name goes out only in the password token and in the
        // feature code.
        ticket->Add(kSiteJobNoteComment, std::string_view());
      } else {
        // Example: row 0 gives "%%KAVCustom1: " followed by the text and a newline.
        line += orlix::OneLineText(text);  // one comment line
        line += '\n';
        ticket->Add(kSiteJobNoteComment, line);
      }
      orlix::SecureWipe(text);
      orlix::SecureWipe(line);
    }
    if (feature_code) AddFeatureCode(*ticket, entry);
  }
  orlix::SecureWipe(user_name);
  return 0;
}

void KAVJobNoteList::AddFeatureCode(KAVJobTicket& ticket, const KAVJobNote& entry) {
  PPDXJobNote* note = entry.note();
  // A note whose feature code is empty adds nothing.
  if (note->PostScript(nullptr) == 0) return;

  std::string code;
  // The code is built from the hex text by swapping it into the note and back, which restores the
  // plain text afterwards. If encryption fails the code is left out rather than built from the
  // plain text.
  if (note->IsEncrypt() || note->IsAESEncrypt()) {
    const std::string plain = NoteText(note);
    char hex[kEncryptedRoom];
    if (!entry.encryptNote(plain.c_str(), hex)) {
      orlix::LogLine(orlix::LogLevel::kWarning,
                     std::string("job notes: feature code of ") + note->Keyword() +
                         " left out: the note cannot be encrypted");
      return;
    }
    note->SetNotes(hex);
    note->PostScript(&code);
    note->SetNotes(plain.c_str());
  } else {
    note->PostScript(&code);
  }
  ticket.Add(kSiteFeature, code);
}

namespace orlix {

const char* JobNoteSpecialKeyword(short index) {
  return index >= 0 && index < kJobNoteSpecialCount ? kSpecialRows[index].keyword : nullptr;
}

const char* JobNoteCommentHead(short index) {
  return index >= 0 && index < kJobNoteSpecialCount ? kSpecialRows[index].head : nullptr;
}

std::vector<std::string> NUpLayoutComments(PMPrintSettings settings, int orientation) {
  if (!SettingsFlag(settings, "com.apple.print.PrintSettings.PMLayoutNUp")) return {};
  const int rows = SettingsInteger(settings, "com.apple.print.PrintSettings.PMLayoutRows", 1);
  const int columns = SettingsInteger(settings, "com.apple.print.PrintSettings.PMLayoutColumns", 1);
  const long pages = static_cast<long>(rows) * columns;
  // Example: 2 rows by 3 columns make 6 pages, so orientation 1 becomes 4 (Landscape) and
  // orientation 2 becomes 1 (Portrait). Missing counts default to 1 page.
  if (pages == 2 || pages == 6) {
    // Two or six pages on a sheet turn the sheet.
    orientation = (orientation == 1 || orientation == 3) ? 4 : 1;
  }
  // Orientations 1 and 3 read as portrait, any other value as landscape.
  return {"%%MacCoreNUp: true\n",
          (orientation == 1 || orientation == 3) ? "%%Orientation: Portrait\n" : "%%Orientation: Landscape\n"};
}

bool UserNameAlreadyInitialised() { return g_user_name_initialised; }

}  // namespace orlix
