// The panel's bundle in the source tree (the tests read it where it is
// edited; the programs find theirs beside themselves). Every test target
// knows the source tree's samples folder; the bundle is its sibling.
#pragma once

#include <string>

namespace orlix {
inline std::string SourceBundlePath() { return ORLIX_SAMPLES_DIR "/../share/orlixpde/OrlixFeatures.plugin"; }
}  // namespace orlix
