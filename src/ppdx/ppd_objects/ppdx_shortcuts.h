// PPDXShortcuts: the controls the quick-access pane shows first, in PPD order.
#pragma once

#include <cstddef>
#include <vector>

class PPDXControl;

class PPDXShortcuts {
 public:
  PPDXShortcuts() = default;
  explicit PPDXShortcuts(std::vector<PPDXControl*> controls) : controls_(std::move(controls)) {}

  void Empty() { controls_.clear(); cursor_ = 0; }
  size_t Count() const { return controls_.size(); }
  // First/Next return only popups, job notes and booleans.
  PPDXControl* First();
  PPDXControl* Next();
  PPDXControl* Find(const char* keyword, bool exact);
  PPDXControl* PageSize() { return Find("*PageSize", true); }
  PPDXControl* InputSlot() { return Find("*InputSlot", true); }
  PPDXControl* Duplex() { return Find("*VXDuplex", true); }
  PPDXControl* Orientation() { return Find("*VX_PAPER_ORIENTATION", true); }
  PPDXControl* Chromata() { return nullptr; }
  PPDXControl* MediaSource() { return nullptr; }
  // Every resolved shortcut, whatever its kind.
  const std::vector<PPDXControl*>& All() const { return controls_; }

 private:
  std::vector<PPDXControl*> controls_;  // not owned
  size_t cursor_ = 0;
};
