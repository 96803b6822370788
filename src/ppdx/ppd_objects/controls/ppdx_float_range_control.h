// PPDXFloatRangeControl: a decimal number within limits.
#pragma once

#include "ppdx/ppd_objects/ppdx_control.h"

// Holds the current value, its limits, the increment and the PPD default as floats.
class PPDXFloatRangeControl : public PPDXControl {
 public:
  PPDXFloatRangeControl(const char* keyword, std::string displayName, std::vector<std::string> flags,
                        std::string code, float minimum, float maximum, float increment,
                        float defaultValue, bool visible, UIConstraints* store = nullptr);
  // Rebuilds the control from saved items; missing ones, or values outside the float range, read
  // as 0.
  PPDXFloatRangeControl(Settings& settings, int id, UIConstraints* store);
  bool Save(Settings& settings, int id) const override;
  // Brings back only the value and fails when it was not saved; the limits keep their parsed
  // values.
  bool Restore(Settings& settings, int id) override;

  float MinVal() const { return min_; }
  float MaxVal() const { return max_; }
  float Increment() const { return increment_; }
  float DefaultValue() const { return default_; }
  float GetValue() const { return value_; }
  // Clamps to the limits; the increment is only a hint for the panel.
  void SetValue(float value);

  // The default goes through SetValue, so it is clamped like any other value.
  void ResetToDefaultValue() override { SetValue(default_); }
  std::optional<std::string> CopyCurrentControlValueString() override;
  void SetCurrentControlWithCFString(const std::string& text) override;
  size_t PostScript(std::string* buffer) override;

 private:
  // Kept as float in memory and saved as double.
  float value_, min_, max_, increment_, default_;
  std::optional<std::string> cache_;
};
