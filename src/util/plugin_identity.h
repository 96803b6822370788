// Who the plug-in is: its bundle identifier and the names made from it.
#pragma once

#include <string>

namespace orlix {

// The plug-in's bundle identifier. Queue filters find the job ticket under a
// print-settings key made from it, so it must not change between releases.
inline constexpr const char kPluginBundleIdentifier[] = "org.orlixpde.OrlixFeatures";

}  // namespace orlix

// "KAV.PSData." followed by the plug-in's bundle identifier: the print-settings
// key under which the job-ticket file path is recorded.
std::string CreatePostscriptDataFileKey();
