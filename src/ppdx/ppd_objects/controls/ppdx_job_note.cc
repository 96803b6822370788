/*
 * Holds a job note: free text sent with the job, a display copy, and a cached output string.
 * SetNotes sets the text and display copy together and clears the cache; a null text means no
 * note, and PostScript then emits nothing. Text from the panel and presets is UTF-8 and is stored
 * as Shift-JIS when the shared popup job-note state is Japanese; CopyNotes converts it back. PPD
 * flag tokens map to positions in a fixed table of 26 names, where MinLength may also carry a one-
 * or two-digit suffix. PostScript builds its output once, from the feature code or a fixed comment
 * line, and reuses it until the text changes.
 */
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"

#include <array>
#include <cstring>
#include <string_view>

#include "ppdx/model_options.h"
#include "ppdx/secret_link.h"
#include "ppdx/text_converter.h"
#include "util/log.h"
#include "util/postscript_text.h"

namespace {

// A token's position here is the index FlagIndex returns and FlagName takes, so the order must not
// change.
constexpr std::array<std::string_view, 26> kFlagTokens = {
    "Alpha",     "Numeric",   "Decimal",  "Required",     "Remembered", "Password",
    "AlwaysDisplay", "Resume", "Member",  "OnOfSwitch",   "LengthReq",  "SecPrint",
    "Command",   "Space",     "Negative", "Encrypt",      "MultiSpace", "MultiComma",
    "LCD",       "Hyphen",    "TwoCharField", "NoComma",  "MinLength",  "UTF8",
    "AESEncrypt", "PopupJN"};

// The position of "MinLength" in the table above.
constexpr int kMinLengthIndex = 22;

// Colour options whose stored value is a server-supplied name, kept as it is.
constexpr std::array<const char*, 6> kPlainPresetKeywords = {
    "*VXSimulation", "*VXOutProfile", "*VXRGBOverride",
    "*VXControlBar", "*VXSpotPriority", "*VXGrayOverride"};

// ASCII digits only, with no locale and no unsigned char cast needed.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

PPDXJobNote::PPDXJobNote(const char* keyword, std::string displayName,
                         std::vector<std::string> flags, std::string code, const char* initialText,
                         const char* languageEncoding, bool visible, int64_t maxLength,
                         uint32_t jobNoteFlags, int64_t minLength, UIConstraints* store)
    : PPDXControl(kCntlJobNote, keyword, std::move(displayName), std::move(flags), std::move(code),
                  visible, store),
      maxLength_(maxLength),
      minLength_(minLength),
      flags_(jobNoteFlags),
      languageEncoding_(languageEncoding ? languageEncoding : "") {
  // With no initial text the note stays unset and the default is empty.
  if (initialText) {
    notes_ = initialText;
    defaultNotes_ = initialText;
    notesDisplay_ = initialText;
  }
}

// An exact name wins first, and an exact "MinLength" sets *minLength to 0. Otherwise only with
// `digits` does a "MinLength" prefix match, and the suffix is encoded in *minLength: "MinLength8"
// gives 8, "MinLength12" gives 12, "MinLength123" gives -2, "MinLengthX" gives -1 and
// "MinLength1X" gives -3. Anything else returns -1.
int PPDXJobNote::FlagIndex(const char* token, bool digits, int64_t* minLength) {
  if (!token) return -1;
  const std::string_view text(token);
  for (size_t i = 0; i < kFlagTokens.size(); ++i)
    if (text == kFlagTokens[i]) {
      if (i == kMinLengthIndex && minLength) *minLength = 0;
      return static_cast<int>(i);
    }
  const std::string_view name = kFlagTokens[kMinLengthIndex];
  size_t n = name.size();
  if (!digits || text.substr(0, n) != name) return -1;
  const char* rest = token + n;
  int64_t value;
  if (std::strlen(rest) > 2)
    value = -2;
  else if (!IsDigit(rest[0]))
    value = -1;
  else if (rest[1] == '\0')
    value = rest[0] - '0';
  else if (!IsDigit(rest[1]))
    value = -3;
  else
    value = (rest[0] - '0') * 10 + (rest[1] - '0');
  // With a null minLength only the index comes back.
  if (minLength) *minLength = value;
  return kMinLengthIndex;
}

const char* PPDXJobNote::FlagName(int index) {
  // The names are string literals, so each view's data is terminated.
  return index >= 0 && index < static_cast<int>(kFlagTokens.size()) ? kFlagTokens[index].data()
                                                                      : nullptr;
}

// Clearing cache_ makes the next PostScript rebuild its output from the new text.
void PPDXJobNote::SetNotes(const char* text) {
  if (text)
    notes_ = text;
  else
    notes_.reset();
  notesDisplay_ = text ? text : "";
  cache_.reset();
}

// In Japanese mode the stored Shift-JIS text comes back as UTF-8; when that conversion fails, the
// checks below still run.
std::string PPDXJobNote::CopyNotes() const {
  if (!notes_) return std::string();
  std::string out;
  if (orlix::PopupJobNotes().japanese &&
      orlix::ConvertBytes(*notes_, kPPDEncodingShiftJIS, kPPDEncodingUTF8, &out))
    return out;
  // Below version 5 the text is in the system encoding, from 5 on UTF-8;
  // both are UTF-8 here. Text that is neither is shown byte by byte.
  if (orlix::IsValidUTF8(*notes_)) return *notes_;
  // Each byte becomes one Latin-1 character, so byte 0xE9 comes out as "é" in UTF-8.
  orlix::ConvertBytes(*notes_, kPPDEncodingISOLatin1, kPPDEncodingUTF8, &out);
  return out;
}

// The first popup note that answers this sets the shared popupNoteExists flag and logs once; later
// calls do neither, and ResetToDefaultValue reads the flag.
bool PPDXJobNote::IsPopupJN() const {
  if (!(flags_ & kJNPopupJN)) return false;
  orlix::PopupJobNoteState& state = orlix::PopupJobNotes();
  if (!state.popupNoteExists) {
    state.popupNoteExists = true;
    myNSLog("At least one PUJN found !!!!!!!!");
  }
  return true;
}

// 2 and 3 always show the note, 0 and 1 only when it is visible, and any other value never does.
bool PPDXJobNote::OkayToDisplay(int options) const {
  if (options == 2 || options == 3) return true;
  if (options == 0 || options == 1) return IsVisible();
  return false;
}

void PPDXJobNote::ResetToDefaultValue() {
  const orlix::PopupJobNoteState& state = orlix::PopupJobNotes();
  // When preferences were read and no popup note has been seen yet, the whole check is skipped and
  // IsPopupJN is not called. Otherwise a popup note with defaults pressed loses its default for
  // good, so this and every later reset give empty text.
  if (!(state.prefsRead && !state.popupNoteExists)) {
    if (IsPopupJN() && state.defaultsPressed) defaultNotes_.clear();
  }
  SetNotes(defaultNotes_.c_str());
}

namespace {

// UTF-8 text in Shift-JIS; a character Shift-JIS cannot hold becomes "?"
// (stored as it is, it would read back as other characters).
std::string ToShiftJis(const std::string& utf8) {
  std::string out;
  // The whole text is tried at once; only when that fails is it converted one character at a time.
  if (orlix::ConvertBytes(utf8, kPPDEncodingUTF8, kPPDEncodingShiftJIS, &out)) return out;
  out.clear();
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The length comes from the lead byte, so 0x41 takes 1 byte and 0xE3 takes 3. The caller
    // passes only valid UTF-8, so each step lands on the start of a character.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::string one;
    // Only the character Shift-JIS cannot hold is lost; the rest of the text converts.
    out += orlix::ConvertBytes(utf8.substr(i, length), kPPDEncodingUTF8, kPPDEncodingShiftJIS, &one) ? one : "?";
    i += length;
  }
  return out;
}

}  // namespace

void PPDXJobNote::SetUTF8Notes(const std::string& text) {
  if (orlix::PopupJobNotes().japanese && orlix::IsValidUTF8(text)) {
    // SetNotes runs first because it overwrites notesDisplay_, which then gets back the UTF-8 text
    // while notes_ keeps the Shift-JIS bytes.
    SetNotes(ToShiftJis(text).c_str());
    notesDisplay_ = text;
    return;
  }
  // Outside Japanese mode, or for invalid UTF-8, the text is stored unchanged.
  SetNotes(text.c_str());
}

void PPDXJobNote::SetCurrentControlWithCFString(const std::string& text) {
  // The inverse of CopyCurrentControlValueString (CopyNotes): UTF-8 in.
  SetUTF8Notes(text);
}

std::optional<std::string> PPDXJobNote::CopyPresetValueString() {
  // The preset value is the UTF-8 text from CopyNotes, encrypted; with no encryption result there
  // is no value.
  return orlix::EncryptPresetValue(CopyNotes());
}

void PPDXJobNote::SetPresetValueString(const std::string& text) {
  const char* own = Keyword();
  // These keywords take the text as it is; every other note expects an encrypted value, and one
  // that does not decrypt clears the note.
  for (const char* k : kPlainPresetKeywords)
    if (own && !std::strcmp(own, k)) {
      SetCurrentControlWithCFString(text);
      return;
    }
  std::optional<std::string> plain = orlix::DecryptPresetValue(text);
  if (plain)
    SetCurrentControlWithCFString(*plain);
  else
    SetNotes(nullptr);
}

std::string PPDXJobNote::BuildPDLString(const std::string& text) const {
  // Each of these is one comment line, whatever the text holds.
  const std::string value = orlix::OneLineText(text);
  const char* own = Keyword() ? Keyword() : "";
  // Resume is checked before Member, then the keyword. With keyword "*Notes1" and text "abc" the
  // result is "%%KAVCustom1: abc\n"; any other keyword gives the empty-option line and drops the
  // text.
  if (Resume()) return "%%PersPassword: " + value + "\n";
  if (IsMember()) return "%%DeptPassword: " + value + "\n";
  if (!std::strcmp(own, "*Notes1")) return "%%KAVCustom1: " + value + "\n";
  if (!std::strcmp(own, "*Notes2")) return "%%KAVCustom2: " + value + "\n";
  if (!std::strcmp(own, "*Instruc")) return "%%KAVCustom3: " + value + "\n";
  return "%%EmptyOption\n\n";
}

size_t PPDXJobNote::PostScript(std::string* buffer) {
  // No note or no keyword emits nothing and returns 0.
  if (!notes_ || !Keyword()) return 0;
  if (!cache_) {
    // At most 511 bytes are sent: a 600-byte note is cut to its first 511, and a note of exactly
    // 511 bytes stays whole.
    std::string value = notes_->size() >= 512 ? notes_->substr(0, 511) : *notes_;
    if (!Code().empty())
      cache_ = Inject(Keyword(), Code(), value);
    else
      cache_ = BuildPDLString(value);
  }
  // The full untruncated text is passed alongside the cached output.
  return GeneratePSOutputData(buffer, *cache_, *notes_, true);
}
