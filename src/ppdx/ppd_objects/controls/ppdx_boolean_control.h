// PPDXBooleanControl: an option with the two choices True and False.
#pragma once

#include "ppdx/ppd_objects/ppdx_control.h"

// The PPD values live in the strings; only value_ changes during use, while the default changes
// only through SetDefaultValue.
class PPDXBooleanControl : public PPDXControl {
 public:
  PPDXBooleanControl(const char* keyword, std::string displayName, std::vector<std::string> flags,
                     bool visible, std::string trueText, std::string trueCode,
                     std::string falseText, std::string falseCode, bool defaultValue,
                     UIConstraints* store);
  // Rebuilds the control from the items Save wrote under `id`; a missing flag reads as false and a
  // missing text as empty.
  PPDXBooleanControl(Settings& settings, int id, UIConstraints* store);
  bool Save(Settings& settings, int id) const override;
  // Brings back only the current value, and fails when no value item was saved.
  bool Restore(Settings& settings, int id) override;

  bool IsTrue() const { return value_; }
  void SetValue(bool value);
  // Changes the default only; the current value and the key-value cache stay as they are.
  void SetDefaultValue(bool value) { default_ = value; }
  bool DefaultState() const { return default_; }
  const char* TrueDisplayText() const { return trueText_.c_str(); }
  const char* FalseDisplayText() const { return falseText_.c_str(); }
  const std::string& TrueCode() const { return trueCode_; }
  const std::string& FalseCode() const { return falseCode_; }

  void ResetToDefaultValue() override { SetValue(default_); }
  std::optional<std::string> CopyCurrentControlValueString() override;
  // True exactly when the text begins with "True" in any letter case.
  void SetCurrentControlWithCFString(const std::string& text) override;
  size_t PostScript(std::string* buffer) override;

 private:
  bool value_;
  bool default_;
  // Display texts for the panel and the feature codes sent when the value is true or false.
  std::string trueText_, trueCode_, falseText_, falseCode_;
};
