/*
 * Implements the integer and floating-point range controls. Each one stores its value, limits and
 * default. SetValue clamps the value (the integer control first rounds toward zero to a multiple
 * of the increment) and drops the cached injected code, so that the next PostScript call injects
 * the new value into the invocation code. Text input goes through strtoll or strtof, so unparsable
 * text becomes 0 before clamping.
 */
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"

#include <cstdio>
#include <cstdlib>

#include "ppdx/ppd_objects/controls/ppdx_float_range_control.h"

PPDXRangeControl::PPDXRangeControl(const char* keyword, std::string displayName,
                                   std::vector<std::string> flags, std::string code,
                                   int64_t minimum, int64_t maximum, int64_t increment,
                                   int64_t defaultValue, bool visible, UIConstraints* store)
    : PPDXControl(kCntlRange, keyword, std::move(displayName), std::move(flags), std::move(code),
                  visible, store),
      value_(defaultValue),
      min_(minimum),
      max_(maximum),
      increment_(increment),
      default_(defaultValue) {}

void PPDXRangeControl::SetValue(int64_t value) {
  // An increment of 0 (or -1, whose remainder is always 0) does not round.
  if (increment_ != 0 && increment_ != -1) value -= value % increment_;
  if (value < min_) value = min_;
  if (value > max_) value = max_;
  value_ = value;
  cache_.reset();
}

std::optional<std::string> PPDXRangeControl::CopyCurrentControlValueString() {
  return std::to_string(value_);
}

void PPDXRangeControl::SetCurrentControlWithCFString(const std::string& text) {
  // Example: "abc" parses as 0, which a minimum of 1 raises to 1.
  SetValue(std::strtoll(text.c_str(), nullptr, 10));
}

size_t PPDXRangeControl::PostScript(std::string* buffer) {
  std::string value = std::to_string(value_);
  if (!Keyword()) return 0;
  // The code is injected once per value and reused until SetValue clears the cache. Empty code
  // produces an empty code string, but the value is still passed along.
  if (!cache_ && !Code().empty()) cache_ = Inject(Keyword(), Code(), value);
  return GeneratePSOutputData(buffer, cache_ ? *cache_ : std::string(), value, true);
}

PPDXFloatRangeControl::PPDXFloatRangeControl(const char* keyword, std::string displayName,
                                             std::vector<std::string> flags, std::string code,
                                             float minimum, float maximum, float increment,
                                             float defaultValue, bool visible,
                                             UIConstraints* store)
    : PPDXControl(kCntlFloatRange, keyword, std::move(displayName), std::move(flags),
                  std::move(code), visible, store),
      value_(defaultValue),
      min_(minimum),
      max_(maximum),
      increment_(increment),
      default_(defaultValue) {}

void PPDXFloatRangeControl::SetValue(float value) {
  // Only clamps; the increment is not applied to floats.
  if (value < min_) value = min_;
  if (value > max_) value = max_;
  value_ = value;
  cache_.reset();
}

std::optional<std::string> PPDXFloatRangeControl::CopyCurrentControlValueString() {
  char text[64];
  // Three decimals, for example 1.5 gives "1.500".
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value_));
  return std::string(text);
}

void PPDXFloatRangeControl::SetCurrentControlWithCFString(const std::string& text) {
  SetValue(std::strtof(text.c_str(), nullptr));
}

size_t PPDXFloatRangeControl::PostScript(std::string* buffer) {
  char text[64];
  // Uses a different format from CopyCurrentControlValueString: four decimals padded to width 9,
  // so 1.5 gives "   1.5000".
  std::snprintf(text, sizeof text, "%9.4f", static_cast<double>(value_));
  std::string value = text;
  if (!Keyword()) return 0;
  if (!cache_ && !Code().empty()) cache_ = Inject(Keyword(), Code(), value);
  return GeneratePSOutputData(buffer, cache_ ? *cache_ : std::string(), value, true);
}
