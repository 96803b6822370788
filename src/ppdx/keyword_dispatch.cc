// The keyword dispatch table of the PPD parser.
//
// Adding a handler: write it as a member of KAVPPD (returning
// std::unique_ptr<PPDXErrorObj>, null when the line is fine), then put a
// lambda calling it into the route of its keyword below, e.g.
//   {"*%KAVPropPage", [](KAVPPD& p, KeywordLine& l) { return p.ParsePropertyPage(l.stream); }},
// A route with a null handler is a known keyword whose reader is not built
// yet: its lines are read and ignored, nothing is made up for them. Keywords
// not listed here (and lines without "*DMT_Injection") go to
// KAVPPD::ParsePSKeywords. The first route whose keyword matches wins.
#include "ppdx/keyword_dispatch.h"

#include <algorithm>
#include <array>

#include "ppdx/kav_ppd.h"

namespace orlix {
namespace {

constexpr std::array<std::string_view, 19> kSkippedKeywordParts = {
    "VXBidiData",         "VXCDIHelpStrings",         "VXPpdDefaults",
    "VXPresetsData",      "VXPresetsList",            "VXServerFeatureSupport",
    "VXServerInfo",       "VXTrayInfo",               "VXTonerInfo",
    "VXDeviceLinkProfilesList", "VXChromata",         "VXCalibration",
    "VXUpdatedTrayInfoFile", "VXUpdatedTonerInfoFile", "VXUpdatedTLMastersList",
    "VXPagesCount",       "VXlocalPreset",            "VXDriverPreference",
    "VXServerValFrmDict",
};

const KeywordRoute kRoutes[] = {
    {"*UIConstraints", nullptr},        // ParseUIConstraint(stream, false)
    {"*%KAVUIConstraints", nullptr},    // ParseUIConstraint(stream, false)
    {"*%KAVPropPage", nullptr},         // ParsePropertyPage
    {"*%KAVGroupName", nullptr},        // ParseGroupName
    {"*%KAVSubGroupName", nullptr},     // ParseSubGroupName
    {"*%KAVParent", nullptr},           // ParseParent
    {"*%KAVFlags", nullptr},            // ParseControl
    {"*%ParamCustomPrintSize", nullptr},  // ParseCustomPageSize(stream, keyword); no error
    {"*%VXShortcut", nullptr},          // ParseShortcut
    {"*%KAVSpecialOption", nullptr},    // ParseSpecialOption; no error
    {"*%KAVJobNote", nullptr},          // ParseJobNote(stream), stand-alone note
    {"*%KAVUIRequires", nullptr},       // ParseUIConstraint(stream, true)
};

}  // namespace

bool IsSkippedKeyword(std::string_view keyword) {
  return std::any_of(kSkippedKeywordParts.begin(), kSkippedKeywordParts.end(),
                     [&](std::string_view part) { return keyword.find(part) != std::string_view::npos; });
}

const KeywordRoute* FindKeywordRoute(std::string_view keyword) {
  for (const KeywordRoute& route : kRoutes) {
    if (keyword == route.keyword) return &route;
  }
  return nullptr;
}

}  // namespace orlix
