// PPDXJobNote: a free-text field that travels with the job (account numbers,
// passwords, PINs, operator instructions, accounting fields).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ppdx/ppd_objects/ppdx_control.h"

enum JobNoteFlag : uint32_t {
  kJNAlpha = 0x1,
  kJNNumeric = 0x2,
  kJNDecimal = 0x4,
  kJNRequired = 0x8,
  kJNRemembered = 0x10,
  kJNPassword = 0x20,
  kJNAlwaysDisplay = 0x40,
  kJNResume = 0x80,
  kJNMember = 0x100,
  kJNOnOfSwitch = 0x200,
  kJNLengthReq = 0x400,
  kJNSecPrint = 0x800,
  kJNCommand = 0x1000,
  kJNSpace = 0x2000,
  kJNNegative = 0x4000,
  kJNEncrypt = 0x8000,
  kJNMultiSpace = 0x10000,
  kJNMultiComma = 0x20000,
  kJNLCD = 0x40000,
  kJNHyphen = 0x80000,
  kJNTwoCharField = 0x100000,
  kJNNoComma = 0x200000,
  kJNMinLength = 0x400000,
  kJNUTF8 = 0x800000,
  kJNAESEncrypt = 0x1000000,
  kJNPopupJN = 0x2000000,
};

class PPDXJobNote : public PPDXControl {
 public:
  PPDXJobNote(const char* keyword, std::string displayName, std::vector<std::string> flags,
              std::string code, const char* initialText, const char* languageEncoding,
              bool visible, int64_t maxLength, uint32_t jobNoteFlags, int64_t minLength,
              UIConstraints* store = nullptr);
  // `languageEncoding` is the model's, which the saved note does not carry.
  PPDXJobNote(Settings& settings, int id, const char* languageEncoding, UIConstraints* store);
  // The text of a note that holds a secret (password, PIN, encrypted field)
  // is saved only encrypted, and not at all when encryption is unavailable;
  // a note rebuilt or restored without it takes its default text.
  bool Save(Settings& settings, int id) const override;
  bool Restore(Settings& settings, int id) override;
  bool HoldsSecret() const;
  // The PPD's *LanguageEncoding name, which texts that did not come in as
  // UTF-8 are read in; empty when unknown.
  const char* LanguageEncoding() const { return languageEncoding_.c_str(); }

  // Table index (0 to 25) of a flag token, or -1. With `digits` allowed, a
  // "MinLength" token may carry one or two digits; `minLength` receives
  // their value (-1 non-digit first, -3 non-digit second, -2 too long, 0 none).
  static int FlagIndex(const char* token, bool digits, int64_t* minLength);
  static const char* FlagName(int index);

  const char* GetNotes() const { return notes_ ? notes_->c_str() : nullptr; }
  void SetNotes(const char* text);
  // Sets the text from UTF-8 (what the panel and its widgets hand over). A
  // Japanese queue keeps its notes in Shift-JIS, as its PPD gives them and
  // as CopyNotes reads them; a character Shift-JIS cannot hold becomes "?".
  void SetUTF8Notes(const std::string& text);
  // The text as a display string (UTF-8); "" without text.
  std::string CopyNotes() const;
  void SetDefaultNotes(const char* text) { defaultNotes_ = text ? text : ""; }
  const char* GetDefaultNotes() const { return defaultNotes_.c_str(); }
  void SetNotesOnValue(bool on) { notesOn_ = on; }
  bool GetNotesOnValue() const { return notesOn_; }
  int64_t MaxLength() const { return maxLength_; }
  int64_t MinLength() const { return minLength_; }
  uint32_t Flags() const { return flags_; }

  bool IsAlpha() const { return flags_ & kJNAlpha; }
  bool IsNumeric() const { return flags_ & kJNNumeric; }
  bool IsDecimal() const { return flags_ & kJNDecimal; }
  bool IsRequired() const { return flags_ & kJNRequired; }
  bool Remember() const { return flags_ & kJNRemembered; }
  bool IsPassword() const { return flags_ & kJNPassword; }
  bool AlwaysDisplay() const { return flags_ & kJNAlwaysDisplay; }
  bool Resume() const { return flags_ & kJNResume; }
  bool IsMember() const { return flags_ & kJNMember; }
  bool IsOnOffSwitch() const { return flags_ & kJNOnOfSwitch; }
  bool IsLengthReq() const { return flags_ & kJNLengthReq; }
  bool IsSecPrint() const { return flags_ & kJNSecPrint; }
  bool IsSpace() const { return flags_ & kJNSpace; }
  bool IsNegative() const { return flags_ & kJNNegative; }
  bool IsEncrypt() const { return flags_ & kJNEncrypt; }
  bool IsMultiSpace() const { return flags_ & kJNMultiSpace; }
  bool IsMultiComma() const { return flags_ & kJNMultiComma; }
  bool IsLCD() const { return flags_ & kJNLCD; }
  bool IsHyphen() const { return flags_ & kJNHyphen; }
  bool IsTwoCharFields() const { return flags_ & kJNTwoCharField; }
  bool IsNoComma() const { return flags_ & kJNNoComma; }
  bool IsUTF8() const { return flags_ & kJNUTF8; }
  bool IsAESEncrypt() const { return flags_ & kJNAESEncrypt; }
  // Also marks process-wide that a popup job note exists.
  bool IsPopupJN() const;
  bool IsAnyText() const { return (flags_ & 0x36007) == 0; }

  // Job notes are shown without a parent; hidden ones only with options 2, 3.
  bool OkayToDisplay(int options) const override;
  void ResetToDefaultValue() override;
  size_t PostScript(std::string* buffer) override;
  std::optional<std::string> CopyCurrentControlValueString() override { return CopyNotes(); }
  void SetCurrentControlWithCFString(const std::string& text) override;
  // Presets keep the value encrypted; nullopt when it cannot be encrypted.
  std::optional<std::string> CopyPresetValueString() override;
  void SetPresetValueString(const std::string& text) override;

  // Feature text of a note without invocation code.
  std::string BuildPDLString(const std::string& value) const;

 private:
  std::optional<std::string> notes_;
  std::string notesDisplay_;
  int64_t maxLength_;
  int64_t minLength_;
  uint32_t flags_;
  std::string defaultNotes_;
  std::string languageEncoding_;
  bool notesOn_ = false;
  std::optional<std::string> cache_;
};
