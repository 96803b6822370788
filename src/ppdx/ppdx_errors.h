// Parse errors: the coded error objects the PPD parser collects, the list
// that owns them, and the flat null-safe accessors for the panel code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "util/cerror.h"
#include "util/cstring.h"

enum PPDXErrorCode : int16_t {
  PPDErr_OutOfMemory = 1,
  PPDErr_PropPageParsing = 4,
  PPDErr_GroupParsing = 5,
  PPDErr_JobNoteParsing = 6,
  PPDErr_RangeParsing = 7,
  PPDErr_OpenUIParsing = 8,
  PPDErr_BooleanParsing = 9,
  PPDErr_OpenUIKAVParsing1 = 10,
  PPDErr_PopupParsing = 11,
  PPDErr_GroupNameParsing = 12,
  PPDErr_ParentParsingNoParent = 14,
  PPDErr_ParentParsing = 15,
  PPDErr_ControlParsing = 16,
  PPDErr_FileError = 18,
  PPDErr_BadShortcut = 19,
  PPDErr_NoParent = 21,
  PPDErr_Duplicate = 23,
  PPDErr_NoPropertyPages = 25,
  PPDErr_NoGroups = 26,
  PPDErr_NoControls = 27,
  PPDErr_NotPPDFile = 28,
  PPDErr_InvalidParent = 29,
  PPDErr_InvalidOpenUIType = 31,
  PPDErr_UnsupportedJobNoteFlag = 32,
  PPDErr_NoDefaultValueFlag = 33,
  PPDErr_OpenUIKAVParsing2 = 34,
  PPDErr_NoPostscript = 35,
  PPDErr_BadConstraint = 36,
  PPDErr_SubGroupNameParsing = 37,
};

namespace orlix {
// The code's name ("PPDErr_NotPPDFile"), or null for an unknown code.
const char* PPDErrorName(int code);
}  // namespace orlix

// One parse error: code, fatal flag and the keyword it is about (may be
// empty). The description stays empty for parser errors.
class PPDXErrorObj : public CError {
 public:
  PPDXErrorObj(int16_t code, bool fatal, CString keyword = CString(""))
      : CError(code, fatal), keyword_(std::move(keyword)) {}

  const CString& Keyword() const { return keyword_; }

 private:
  CString keyword_;
};

// Convenience for the handlers: a new error object.
inline std::unique_ptr<PPDXErrorObj> MakePPDError(int16_t code, bool fatal,
                                                  CString keyword = CString("")) {
  return std::make_unique<PPDXErrorObj>(code, fatal, std::move(keyword));
}

// The errors of one model in the order raised. First/Next walk them with an
// internal cursor.
class PPDXErrors {
 public:
  // Takes ownership; a null error is ignored.
  void Add(std::unique_ptr<PPDXErrorObj> error);
  void Add(int16_t code, bool fatal, CString keyword = CString("")) {
    Add(MakePPDError(code, fatal, std::move(keyword)));
  }

  std::size_t Count() const { return errors_.size(); }
  bool Empty() const { return errors_.empty(); }
  PPDXErrorObj* First();
  PPDXErrorObj* Next();
  PPDXErrorObj* At(std::size_t index) const;
  bool AnyFatal() const;

 private:
  std::vector<std::unique_ptr<PPDXErrorObj>> errors_;
  std::size_t cursor_ = 0;
};

// Flat accessors (null-safe).
PPDXErrorObj* FirstError(PPDXErrors* errors);       // null when none
PPDXErrorObj* NextError(PPDXErrors* errors);        // null at the end
bool ErrorListIsEmpty(const PPDXErrors* errors);    // true for null
long ErrorCount(const PPDXErrors* errors);          // 0 for null
const char* GetErrorKeyword(const PPDXErrorObj* error);      // null for null
const char* GetErrorDescription(const PPDXErrorObj* error);  // null for null
bool IsErrorFatal(const PPDXErrorObj* error);                // false for null
int GetErrorCode(const PPDXErrorObj* error);                 // 0 for null
