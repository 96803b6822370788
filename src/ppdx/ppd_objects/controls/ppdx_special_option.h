// PPDXSpecialOption: a fixed value that the PPD sets and the user never edits.
#pragma once

#include "ppdx/ppd_objects/ppdx_control.h"

class PPDXSpecialOption : public PPDXControl {
 public:
  PPDXSpecialOption(const char* keyword, std::string displayName, std::vector<std::string> flags,
                    std::string value, std::string code, bool visible, UIConstraints* store = nullptr);
  PPDXSpecialOption(Settings& settings, int id, UIConstraints* store);
  bool Save(Settings& settings, int id) const override;
  bool Restore(Settings& settings, int id) override;

  const char* GetValue() const { return value_.c_str(); }
  void ResetToDefaultValue() override { value_.clear(); }
  std::optional<std::string> CopyCurrentControlValueString() override { return value_; }
  // Special options are not set from text.
  void SetCurrentControlWithCFString(const std::string&) override {}

 private:
  std::string value_;
};
