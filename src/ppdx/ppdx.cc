// PPDX: model base, standard header keywords and the verdict.
#include "ppdx/ppdx.h"

#include <cstring>

#include "ppdx/ppd_file_stream.h"

PPDX::PPDX() : errors_(std::make_unique<PPDXErrors>()) {}

PPDX::PPDX(std::unique_ptr<PPDFile> file, const PCFileNameList* allowedNames)
    : file_(std::move(file)), errors_(std::make_unique<PPDXErrors>()) {
  if (allowedNames != nullptr) {
    // The flag keeps its default of true when no list is given.
    valid_printer_name_ = ValidateAgainstPCFilename(allowedNames, file_.get());
  }
}

PPDX::~PPDX() = default;

void PPDX::Retain() { ++ref_count_; }

// Dropping the last reference leaves the count at 0, not below it, and returns true. A count that
// is already 0 also returns true.
bool PPDX::Release() {
  if (ref_count_ <= 1) {
    ref_count_ = 0;
    return true;
  }
  --ref_count_;
  return false;
}

bool PPDX::IsValidPPD() const {
  if (!valid_) return false;
  if (!errors_) return true;
  // Here any recorded error, fatal or not, makes the PPD invalid.
  if (all_errors_fatal_) return errors_->Empty();
  return !errors_->AnyFatal();
}

std::string PPDX::GetPPDFileName() const {
  std::string name;
  if (file_) file_->getFileName(name);
  return name;
}

void PPDX::SetVXVersion(const char* text) {
  // A Mac version that was already read takes priority over this one, whichever line comes first.
  if (vx_version_mac_.IsNull()) vx_version_ = text;
}

void PPDX::SetVXVersionMac(const char* text) {
  // Sets both values, so VXVersion reports the Mac text from then on.
  vx_version_mac_ = text;
  vx_version_ = text;
}

std::unique_ptr<PPDXErrorObj> PPDX::ParsePSKeywords(PPDStream& stream, const char* keyword) {
  if (keyword == nullptr) return nullptr;
  const std::string_view name(keyword);
  char value[kLineSizeLimit] = "";
  // A missing or empty quoted value leaves the target as it was, so a later blank line does not
  // erase an earlier value.
  auto quoted = [&](CString& target) {
    if (GetQuotedString(stream, value, kLineSizeLimit) > 0 && value[0] != '\0') target = value;
  };
  // The value runs to the end of the line, stripped of blanks; quotes are not required.
  auto rest_of_line = [&]() {
    return NextToken(stream, value, kEndofLineDelimiters, true) && value[0] != '\0';
  };

  if (name == "*PCFileName") {
    quoted(pc_file_name_);
  } else if (name == "*FormatVersion") {
    quoted(format_version_);
  } else if (name == "*FileVersion") {
    quoted(file_version_);
  } else if (name == "*ModelName") {
    quoted(model_name_);
  } else if (name == "*APDialogExtension") {
    quoted(dialog_extension_);
  } else if (name == "*LanguageVersion") {
    if (rest_of_line()) {
      language_version_ = value;
      // LanguageChanged fires only once both values are known. After that it fires again each time
      // either one is read.
      if (!language_encoding_.IsNull()) LanguageChanged();
    }
  } else if (name == "*LanguageEncoding") {
    if (rest_of_line()) {
      language_encoding_ = value;
      if (!language_version_.IsNull()) LanguageChanged();
    }
  } else if (name == "*%VXVersion") {
    CString text;
    quoted(text);
    if (!text.IsNull()) SetVXVersion(text.Get());
  } else if (name == "*%VXVersionMac") {
    CString text;
    quoted(text);
    if (!text.IsNull()) SetVXVersionMac(text.Get());
  }
  return nullptr;
}
