// The model header in saved settings: writing it, and reading it back when a
// model is rebuilt without its PPD.
#include "ppdx/model_settings_items.h"
#include "ppdx/ppd_file_record.h"
#include "ppdx/ppdx.h"

using namespace orlix::model_items;

namespace {

// A null header field becomes an empty view, so Save writes an empty text item for it instead of
// skipping it.
std::string_view TextOf(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace

// The magic value is written first and is the item BuildFromSettings checks. A file record is
// written only when a file is set and a record can be made; a missing record is not a failure. The
// && chain stops at the first failed write, leaving the later fields unwritten.
bool PPDX::Save(Settings& settings) {
  if (!PutInt32(settings, kHeaderTag, kMagicId, kMagicValue)) return false;
  if (file_) {
    if (std::optional<std::string> record = orlix::MakePPDFileRecord(*file_)) {
      if (!PutBytes(settings, kHeaderTag, kFileReferenceId, *record)) return false;
    }
  }
  return PutText(settings, kHeaderTag, kFormatVersionId, TextOf(FormatVersion())) &&
         PutText(settings, kHeaderTag, kFileVersionId, TextOf(FileVersion())) &&
         PutText(settings, kHeaderTag, kPCFileNameId, TextOf(PCFileName())) &&
         PutText(settings, kHeaderTag, kLanguageVersionId, TextOf(LanguageVersion())) &&
         PutText(settings, kHeaderTag, kLanguageEncodingId, TextOf(LanguageEncoding())) &&
         PutText(settings, kHeaderTag, kModelNameId, TextOf(ModelName())) &&
         PutText(settings, kHeaderTag, kVXVersionId, TextOf(VXVersion()));
}

// A missing or mismatched magic value returns false before any member changes. An explicit
// non-empty URL wins over the stored file record, and a record whose path cannot be recovered
// fails the build. When there is neither a URL nor a record, file_ keeps whatever it held.
bool PPDX::BuildFromSettings(Settings& settings, const orlix::FileURL* url,
                             const PCFileNameList* allowedNames) {
  std::optional<std::int32_t> magic = ReadInt32(settings, kHeaderTag, kMagicId);
  if (!magic || *magic != kMagicValue) return false;
  if (url && !url->url.empty()) {
    file_ = std::make_unique<PPDFile>(*url);
  } else if (std::optional<std::string> record = ReadBytes(settings, kHeaderTag, kFileReferenceId)) {
    std::optional<std::string> path = orlix::PathFromPPDFileRecord(*record);
    if (!path) return false;
    file_ = std::make_unique<PPDFile>(*path);
  }

  // An item that is absent leaves its target unchanged, so fields that were missing at save time
  // keep their current values.
  auto read = [&](int id, CString& target) {
    if (std::optional<std::string> text = ReadText(settings, kHeaderTag, id)) target = text->c_str();
  };
  read(kPCFileNameId, pc_file_name_);
  // The printer name is checked only when a list of allowed names is passed; otherwise
  // valid_printer_name_ is left as it was.
  if (allowedNames) valid_printer_name_ = ValidateAgainstPCFilename(allowedNames, file_.get());
  read(kFormatVersionId, format_version_);
  read(kFileVersionId, file_version_);
  read(kLanguageVersionId, language_version_);
  read(kLanguageEncodingId, language_encoding_);
  read(kModelNameId, model_name_);
  if (std::optional<std::string> text = ReadText(settings, kHeaderTag, kVXVersionId))
    SetVXVersion(text->c_str());
  // LanguageChanged runs only when both the language version and the encoding are set, whether
  // read here or held from before.
  if (!language_version_.IsNull() && !language_encoding_.IsNull()) LanguageChanged();
  return true;
}
