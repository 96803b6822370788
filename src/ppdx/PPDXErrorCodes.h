// Codes of the errors the PPD parser records.
#pragma once

#include <cstdint>

// Codes are stored as int16_t, the type ModelErrorSink::AddModelError takes. The numbering has
// gaps (2, 3, 13, 17 and others are unassigned), so a code is not a dense index.
enum PPDErrCode : int16_t {
  // Parse records this as fatal when the tree, the constraint store or the vendor readers do not
  // exist.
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
  // Parse records this as fatal when the file stream reports Bad().
  PPDErr_FileError = 18,
  PPDErr_BadShortcut = 19,
  PPDErr_NoParent = 21,
  PPDErr_Duplicate = 23,
  PPDErr_NoPropertyPages = 25,
  PPDErr_NoGroups = 26,
  PPDErr_NoControls = 27,
  // Parse records this as fatal when the first token is not "*PPD-Adobe" with the quoted value
  // "4.3". No line is then dispatched.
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

