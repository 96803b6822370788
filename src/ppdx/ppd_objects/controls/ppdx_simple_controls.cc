// The custom page size and the special option.
#include <cstdio>
#include <cstdlib>

#include "ppdx/ppd_objects/controls/ppdx_custom_page_size_control.h"
#include "ppdx/ppd_objects/controls/ppdx_special_option.h"

// The display name is fixed, the code is empty, the control is always visible and it has no
// constraint store.
PPDXCustomPageSizeControl::PPDXCustomPageSizeControl(const char* keyword,
                                                     std::vector<std::string> flags,
                                                     float minWidth, float maxWidth,
                                                     float minHeight, float maxHeight)
    : PPDXControl(kCntlCustomPageSize, keyword, "Custom Page Size", std::move(flags),
                  std::string(), true, nullptr),
      minWidth_(minWidth),
      maxWidth_(maxWidth),
      minHeight_(minHeight),
      maxHeight_(maxHeight) {}

std::optional<std::string> PPDXCustomPageSizeControl::CopyCurrentControlValueString() {
  char text[128];
  // Width and height are printed with six decimals, separated by a space: 612 by 792 gives
  // "612.000000 792.000000".
  std::snprintf(text, sizeof text, "%f %f", static_cast<double>(width_),
                static_cast<double>(height_));
  return std::string(text);
}

void PPDXCustomPageSizeControl::SetCurrentControlWithCFString(const std::string& text) {
  width_ = std::strtof(text.c_str(), nullptr);
  size_t blank = text.find(' ');
  // The height is read after the first space and is 0 when there is none. Neither dimension is
  // checked against the stored limits here.
  height_ = blank == std::string::npos ? 0.0f : std::strtof(text.c_str() + blank + 1, nullptr);
}

// The value is kept as given; only ResetToDefaultValue clears it.
PPDXSpecialOption::PPDXSpecialOption(const char* keyword, std::string displayName,
                                     std::vector<std::string> flags, std::string value,
                                     std::string code, bool visible, UIConstraints* store)
    : PPDXControl(kCntlSpecialOption, keyword, std::move(displayName), std::move(flags),
                  std::move(code), visible, store),
      value_(std::move(value)) {}
