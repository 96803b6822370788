// PPDXRangeControl and PPDXFloatRangeControl: a number within limits whose
// value is injected into the invocation code.
#pragma once

#include <cstdint>

#include "ppdx/ppd_objects/ppdx_control.h"

class PPDXRangeControl : public PPDXControl {
 public:
  PPDXRangeControl(const char* keyword, std::string displayName, std::vector<std::string> flags,
                   std::string code, int64_t minimum, int64_t maximum, int64_t increment,
                   int64_t defaultValue, bool visible, UIConstraints* store = nullptr);
  PPDXRangeControl(Settings& settings, int id, UIConstraints* store);
  bool Save(Settings& settings, int id) const override;
  bool Restore(Settings& settings, int id) override;

  int64_t MinVal() const { return min_; }
  int64_t MaxVal() const { return max_; }
  int64_t Increment() const { return increment_; }
  int64_t DefaultValue() const { return default_; }
  int64_t GetValue() const { return value_; }
  // Rounds toward 0 to a multiple of the increment, then clamps.
  void SetValue(int64_t value);

  void ResetToDefaultValue() override { SetValue(default_); }
  std::optional<std::string> CopyCurrentControlValueString() override;
  void SetCurrentControlWithCFString(const std::string& text) override;
  size_t PostScript(std::string* buffer) override;

 private:
  int64_t value_, min_, max_, increment_, default_;
  std::optional<std::string> cache_;  // injected code
};
