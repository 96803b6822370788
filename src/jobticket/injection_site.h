// Where in the job the queue's filter splices a job-ticket fragment.
#pragma once

#include <cstdint>

using PostScriptInjectionSite = std::int32_t;

// The keyword of a PPD option (say "*VXOrientation") whose own feature code
// the print system must leave out of the job.
inline constexpr PostScriptInjectionSite kSiteSuppressFeature = -9;
inline constexpr PostScriptInjectionSite kSiteJobNoteComment = 30;
inline constexpr PostScriptInjectionSite kSitePageSize = 70;
inline constexpr PostScriptInjectionSite kSitePreparseEnd = 71;
// Option feature code and every other feature block.
inline constexpr PostScriptInjectionSite kSiteFeature = 81;
inline constexpr PostScriptInjectionSite kSiteDriverComment = 501;
inline constexpr PostScriptInjectionSite kSiteLayoutComment = 504;
// A mailbox path for file destinations; not PostScript.
inline constexpr PostScriptInjectionSite kSiteDestinationPath = 900;

namespace orlix {

// The name of a known site ("kSiteFeature"), or null for any other number.
const char* InjectionSiteName(PostScriptInjectionSite site);

}  // namespace orlix
