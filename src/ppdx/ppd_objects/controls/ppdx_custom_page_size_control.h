// PPDXCustomPageSizeControl: the limits and the chosen custom print size.
// The size itself goes into the job through the job output, not through
// this control's feature code.
#pragma once

#include "ppdx/ppd_objects/ppdx_control.h"

class PPDXCustomPageSizeControl : public PPDXControl {
 public:
  PPDXCustomPageSizeControl(const char* keyword, std::vector<std::string> flags,
                            float minWidth = 0, float maxWidth = 0, float minHeight = 0,
                            float maxHeight = 0);
  PPDXCustomPageSizeControl(Settings& settings, int id);
  bool Save(Settings& settings, int id) const override;
  bool Restore(Settings& settings, int id) override;

  float MinWidth() const { return minWidth_; }
  float MaxWidth() const { return maxWidth_; }
  float MinHeight() const { return minHeight_; }
  float MaxHeight() const { return maxHeight_; }
  float GetWidth() const { return width_; }
  float GetHeight() const { return height_; }
  void SetWidth(float v) { width_ = v; }
  void SetHeight(float v) { height_ = v; }
  void SetMinWidth(float v) { minWidth_ = v; }
  void SetMaxWidth(float v) { maxWidth_ = v; }
  void SetMinHeight(float v) { minHeight_ = v; }
  void SetMaxHeight(float v) { maxHeight_ = v; }

  // "width height", six decimals each.
  std::optional<std::string> CopyCurrentControlValueString() override;
  // Width from the start of the text, height after the first blank.
  void SetCurrentControlWithCFString(const std::string& text) override;

 private:
  float width_ = 0, height_ = 0;
  float minWidth_, maxWidth_, minHeight_, maxHeight_;
};
