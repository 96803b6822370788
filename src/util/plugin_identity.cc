/*
 * Builds the print-settings key from the fixed plug-in identifier.
 */
#include "util/plugin_identity.h"

std::string CreatePostscriptDataFileKey() {
  return std::string("KAV.PSData.") + orlix::kPluginBundleIdentifier;
}
