// CPPDMsgHdlr: one server-data section kept in the queue's PPD. Reads come
// from the PPD's attributes VX<name>0000...; writes are "PPD:" update
// messages on standard error, which the print system turns into attributes.
#pragma once

#include <string>
#include <string_view>

class CPPDMsgHdlr {
 public:
  // The attribute key is "VX" followed by `name`.
  CPPDMsgHdlr(std::string_view ppdPath, std::string_view name);

  // Reads the section afresh from the PPD and returns it as wide text (byte
  // count / 4 characters) or narrow text. The cache is emptied first, so a
  // missing PPD or section gives empty text.
  std::wstring GetStringData();
  std::string GetCStringData();

  // Emits the text's bytes (4 per wide character) as update messages; false,
  // and nothing written, for empty text or an unusable key.
  bool Commit(std::wstring_view text);
  bool Commit(std::string_view text);

  // Empties the cached wide text; its former length, or -1 when empty.
  long Discard();

  const std::string& Key() const { return key_; }
  const std::string& PPDPath() const { return ppd_path_; }

 private:
  // The section's bytes, empty when path, key, PPD or section is missing.
  std::string ReadSectionBytes() const;

  std::string ppd_path_;
  std::string key_;
  std::wstring wide_cache_;
  std::string narrow_cache_;
};
