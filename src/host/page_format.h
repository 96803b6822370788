// The host's page format: orientation and paper of the document.
#pragma once

#include <string>

namespace orlix {

// Page orientations as the host reports them.
enum PageOrientation : int {
  kOrientationPortrait = 1,
  kOrientationLandscape = 2,
  kOrientationReversePortrait = 3,
  kOrientationReverseLandscape = 4,
};

// One paper: its display name, its PPD keyword ("A4", "Letter", empty when
// the paper has none), its size in points and whether it is a custom size.
struct Paper {
  std::string name;
  std::string ppd_name;
  double width = 0;
  double height = 0;
  bool custom = false;

  bool operator==(const Paper&) const = default;
};

class PageFormat {
 public:
  virtual ~PageFormat() = default;

  // 1 portrait, 2 landscape, 3 reverse portrait, 4 reverse landscape.
  virtual int Orientation() const = 0;
  // The paper of the document.
  virtual Paper GetPaper() const = 0;
};

}  // namespace orlix
