// PPDXControl: base of every option the panel can set. Holds the control's
// flags and PostScript invocation code, and turns a value into feature code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ppdx/ppd_objects/ppdx_element.h"

class UIConstraints;

enum CNTL_TYPE : int32_t {
  kCntlNone = 0,
  kCntlJobNote = 1,
  kCntlRange = 2,
  kCntlFloatRange = 3,
  kCntlBoolean = 4,
  kCntlPopup = 5,
  kCntlSpecialOption = 6,
  kCntlCustomPageSize = 7,
};

class PPDXControl : public PPDXElement {
 public:
  // `code` is the invocation code with its trailing LF, empty when none.
  PPDXControl(CNTL_TYPE type, const char* keyword, std::string displayName,
              std::vector<std::string> flags, std::string code, bool visible, UIConstraints* store);
  // Rebuilds the element and control items saved under `id`.
  PPDXControl(CNTL_TYPE type, Settings& settings, int id, UIConstraints* store);
  ~PPDXControl() override;

  // Writes the element and control items; each kind adds its own after them.
  bool Save(Settings& settings, int id) const override;
  // Reads the current value from the items saved under `id`; false when they
  // are missing or unreadable. The base has no value.
  virtual bool Restore(Settings& settings, int id);

  virtual void ResetToDefaultValue() {}
  // Appends the control's feature code to `buffer` (when not null) and
  // returns its length. The base writes the raw invocation code.
  virtual size_t PostScript(std::string* buffer);
  // Text form of the current value (UTF-8); nullopt when there is none.
  virtual std::optional<std::string> CopyCurrentControlValueString();
  virtual void SetCurrentControlWithCFString(const std::string& text);
  virtual std::optional<std::string> CopyPresetValueString() { return CopyCurrentControlValueString(); }
  virtual void SetPresetValueString(const std::string& text) { SetCurrentControlWithCFString(text); }
  virtual bool IsInstallableOption() const { return false; }

  CNTL_TYPE Type() const { return type_; }
  const std::string& Code() const { return code_; }

  size_t ControlFlagCount() const { return flags_.size(); }
  const char* FirstControlFlag();
  const char* NextControlFlag();
  bool FindControlFlag(const char* flag) const;
  const std::vector<std::string>& ControlFlags() const { return flags_; }
  bool IsDynamic() const { return FindControlFlag("Dynamic"); }
  bool IsCommand() const { return FindControlFlag("Command"); }
  bool IsSpooler() const { return FindControlFlag("Spooler"); }
  bool IsNoOrlixDriverUI() const {
    return FindControlFlag("NoOrlixDriverUI") || FindControlFlag("DriverUserDisplayHidden");
  }
  bool IsSetup() const { return FindControlFlag("Setup"); }
  bool IsMacQJN() const { return FindControlFlag("MacQJN"); }
  bool IsMacImgShift() const { return FindControlFlag("MacIS"); }

  // Replaces the placeholder "<" + keyword + ">" in `code` by `value`. Job
  // notes write their value as a PostScript hexadecimal string unless the
  // code is raw (starts with "%%") or the note is one of the file-server
  // fields. Outside raw code backslashes in the value are doubled.
  std::string Inject(const char* keyword, std::string_view code, std::string_view value) const;
  // Frames `code` as a feature block with `value` in its header (framed), or
  // gives the code alone. Appends to `buffer` when not null; returns the
  // length either way.
  size_t GeneratePSOutputData(std::string* buffer, std::string_view code, std::string_view value,
                              bool framed) const;

  // Reports (keyword, option) as this control's current choice.
  void UpdateKVCache(const char* keyword, const char* option) const;
  UIConstraints* GetUIConstraints() const { return store_; }

  // False for null and for the keywords that may not be shortcuts.
  static bool ValidKeyword(const char* keyword);

 private:
  CNTL_TYPE type_;
  std::vector<std::string> flags_;
  size_t flagCursor_ = 0;
  std::string code_;
  UIConstraints* store_;  // not owned
};
