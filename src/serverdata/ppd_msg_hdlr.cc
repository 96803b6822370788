// CPPDMsgHdlr: section text in the queue's PPD.
#include "serverdata/ppd_msg_hdlr.h"

#include <cstring>

#include "serverdata/ppd_file_ptr.h"
#include "serverdata/section_data.h"

// Wide sections are stored as raw wchar_t units, so their byte layout holds only for 32-bit
// characters.
static_assert(sizeof(wchar_t) == 4, "wide section text is 32-bit characters");

// For example, the name "PopupJnData" gives the key "VXPopupJnData".
CPPDMsgHdlr::CPPDMsgHdlr(std::string_view ppdPath, std::string_view name)
    : ppd_path_(ppdPath), key_("VX") {
  key_.append(name);
}

std::string CPPDMsgHdlr::ReadSectionBytes() const {
  if (ppd_path_.empty() || key_.empty()) return {};
  // The PPD is opened again on every read, so each call sees the file as it now is.
  orlix::PpdFilePtr ppd = orlix::OpenPpdFile(ppd_path_.c_str());
  if (ppd == nullptr) return {};
  std::optional<std::string> bytes = ppdxReadData(ppd.get(), key_.c_str(), nullptr);
  return bytes ? std::move(*bytes) : std::string();
}

std::wstring CPPDMsgHdlr::GetStringData() {
  wide_cache_.clear();
  std::string bytes = ReadSectionBytes();
  // Trailing bytes that do not fill a whole character are dropped: 10 bytes give 2 characters.
  wide_cache_.resize(bytes.size() / sizeof(wchar_t));
  std::memcpy(wide_cache_.data(), bytes.data(), wide_cache_.size() * sizeof(wchar_t));
  // The cache keeps the text after the copy is returned, for Discard.
  return wide_cache_;
}

std::string CPPDMsgHdlr::GetCStringData() {
  narrow_cache_.clear();
  narrow_cache_ = ReadSectionBytes();
  return narrow_cache_;
}

bool CPPDMsgHdlr::Commit(std::wstring_view text) {
  // Empty text is refused before anything is emitted.
  if (text.empty()) return false;
  return ppdxWriteData(key_.c_str(), text.data(), text.size() * sizeof(wchar_t));
}

bool CPPDMsgHdlr::Commit(std::string_view text) {
  if (text.empty()) return false;
  return ppdxWriteData(key_.c_str(), text.data(), text.size());
}

long CPPDMsgHdlr::Discard() {
  // Only the wide cache is measured and cleared; the narrow cache is left as it is.
  if (wide_cache_.empty()) return -1;
  long length = static_cast<long>(wide_cache_.size());
  wide_cache_.clear();
  return length;
}
