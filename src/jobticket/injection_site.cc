/*
 * Maps each known injection-site number to its constant's name as text, so a site can be shown by
 * name; any other number gives null.
 */
#include "jobticket/injection_site.h"

namespace orlix {

const char* InjectionSiteName(PostScriptInjectionSite site) {
  switch (site) {
    case kSiteSuppressFeature: return "kSiteSuppressFeature";
    case kSiteJobNoteComment: return "kSiteJobNoteComment";
    case kSitePageSize: return "kSitePageSize";
    case kSitePreparseEnd: return "kSitePreparseEnd";
    case kSiteFeature: return "kSiteFeature";
    case kSiteDriverComment: return "kSiteDriverComment";
    case kSiteLayoutComment: return "kSiteLayoutComment";
    case kSiteDestinationPath: return "kSiteDestinationPath";
    default: return nullptr;
  }
}

}  // namespace orlix
