// Parse errors and their list.
#include "ppdx/ppdx_errors.h"

#include <algorithm>

namespace orlix {

// Each case returns the constant's own spelling, produced by the macro's stringizing. The switch
// has no default, so codes missing from the enum's list, such as 2, 3 or 13, reach the final null;
// a new PPDXErrorCode needs its own line here to get a name.
const char* PPDErrorName(int code) {
  switch (code) {
#define ORLIX_PPD_ERROR(name) \
  case name:                  \
    return #name;
    ORLIX_PPD_ERROR(PPDErr_OutOfMemory)
    ORLIX_PPD_ERROR(PPDErr_PropPageParsing)
    ORLIX_PPD_ERROR(PPDErr_GroupParsing)
    ORLIX_PPD_ERROR(PPDErr_JobNoteParsing)
    ORLIX_PPD_ERROR(PPDErr_RangeParsing)
    ORLIX_PPD_ERROR(PPDErr_OpenUIParsing)
    ORLIX_PPD_ERROR(PPDErr_BooleanParsing)
    ORLIX_PPD_ERROR(PPDErr_OpenUIKAVParsing1)
    ORLIX_PPD_ERROR(PPDErr_PopupParsing)
    ORLIX_PPD_ERROR(PPDErr_GroupNameParsing)
    ORLIX_PPD_ERROR(PPDErr_ParentParsingNoParent)
    ORLIX_PPD_ERROR(PPDErr_ParentParsing)
    ORLIX_PPD_ERROR(PPDErr_ControlParsing)
    ORLIX_PPD_ERROR(PPDErr_FileError)
    ORLIX_PPD_ERROR(PPDErr_BadShortcut)
    ORLIX_PPD_ERROR(PPDErr_NoParent)
    ORLIX_PPD_ERROR(PPDErr_Duplicate)
    ORLIX_PPD_ERROR(PPDErr_NoPropertyPages)
    ORLIX_PPD_ERROR(PPDErr_NoGroups)
    ORLIX_PPD_ERROR(PPDErr_NoControls)
    ORLIX_PPD_ERROR(PPDErr_NotPPDFile)
    ORLIX_PPD_ERROR(PPDErr_InvalidParent)
    ORLIX_PPD_ERROR(PPDErr_InvalidOpenUIType)
    ORLIX_PPD_ERROR(PPDErr_UnsupportedJobNoteFlag)
    ORLIX_PPD_ERROR(PPDErr_NoDefaultValueFlag)
    ORLIX_PPD_ERROR(PPDErr_OpenUIKAVParsing2)
    ORLIX_PPD_ERROR(PPDErr_NoPostscript)
    ORLIX_PPD_ERROR(PPDErr_BadConstraint)
    ORLIX_PPD_ERROR(PPDErr_SubGroupNameParsing)
#undef ORLIX_PPD_ERROR
  }
  return nullptr;
}

}  // namespace orlix

void PPDXErrors::Add(std::unique_ptr<PPDXErrorObj> error) {
  if (error) errors_.push_back(std::move(error));
}

PPDXErrorObj* PPDXErrors::First() {
  cursor_ = 0;
  return At(cursor_);
}

// The cursor never passes the list's size, so once the end is reached further calls keep returning
// null instead of wrapping. With two errors, First gives [0], Next gives [1], and the next two
// calls give null. Because cursor_ starts at 0, calling Next before First returns [1] and skips
// the first error, so start each walk with First.
PPDXErrorObj* PPDXErrors::Next() {
  if (cursor_ < errors_.size()) ++cursor_;
  return At(cursor_);
}

PPDXErrorObj* PPDXErrors::At(std::size_t index) const {
  return index < errors_.size() ? errors_[index].get() : nullptr;
}

// An empty list gives false. Dereferencing each entry holds because Add never stores a null
// pointer.
bool PPDXErrors::AnyFatal() const {
  return std::any_of(errors_.begin(), errors_.end(), [](const auto& e) { return e->IsFatal(); });
}

PPDXErrorObj* FirstError(PPDXErrors* errors) { return errors ? errors->First() : nullptr; }

PPDXErrorObj* NextError(PPDXErrors* errors) { return errors ? errors->Next() : nullptr; }

bool ErrorListIsEmpty(const PPDXErrors* errors) { return errors == nullptr || errors->Empty(); }

// The size_t count is cast to long for the flat interface.
long ErrorCount(const PPDXErrors* errors) {
  return errors ? static_cast<long>(errors->Count()) : 0;
}

const char* GetErrorKeyword(const PPDXErrorObj* error) {
  return error ? error->Keyword().Get() : nullptr;
}

const char* GetErrorDescription(const PPDXErrorObj* error) {
  return error ? error->Description().Get() : nullptr;
}

bool IsErrorFatal(const PPDXErrorObj* error) { return error != nullptr && error->IsFatal(); }

int GetErrorCode(const PPDXErrorObj* error) { return error ? error->Code() : 0; }
