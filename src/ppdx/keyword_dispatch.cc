// The keyword dispatch table of the PPD parser.
//
// The vendor keyword readers live in orlix::VendorKeywordParser (reached
// through KAVPPD::Vendor()); each route calls one of them. Each returns
// std::unique_ptr<PPDXErrorObj>, null when the line is fine. A route with a
// null handler is a known keyword whose lines are read and ignored. Keywords
// not listed here (and lines without "*DMT_Injection") go to
// KAVPPD::ParsePSKeywords. The first route whose keyword matches wins.
#include "ppdx/keyword_dispatch.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "ppdx/vendor_keywords.h"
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

constexpr KeywordRoute kRoutes[] = {
    {"*UIConstraints", [](KAVPPD& p, KeywordLine& l) { return p.Vendor().ParseUIConstraint(l.stream, false); }},
    {"*%KAVUIConstraints", [](KAVPPD& p, KeywordLine& l) { return p.Vendor().ParseUIConstraint(l.stream, false); }},
    {"*%KAVPropPage", [](KAVPPD& p, KeywordLine& l) { return p.Vendor().ParsePropertyPage(l.stream); }},
    {"*%KAVGroupName", [](KAVPPD& p, KeywordLine& l) { return p.Vendor().ParseGroupName(l.stream); }},
    {"*%KAVSubGroupName", [](KAVPPD& p, KeywordLine& l) { return p.Vendor().ParseSubGroupName(l.stream); }},
    {"*%KAVParent", [](KAVPPD& p, KeywordLine& l) { return p.Vendor().ParseParent(l.stream); }},
    {"*%KAVFlags", [](KAVPPD& p, KeywordLine& l) { return p.Vendor().ParseControl(l.stream); }},
    {"*%ParamCustomPrintSize",
     [](KAVPPD& p, KeywordLine& l) -> std::unique_ptr<PPDXErrorObj> {
       p.Vendor().ParseCustomPageSize(l.stream, l.keyword);
       return nullptr;
     }},
    {"*%VXShortcut", [](KAVPPD& p, KeywordLine& l) { return p.Vendor().ParseShortcut(l.stream); }},
    {"*%KAVSpecialOption",
     [](KAVPPD& p, KeywordLine& l) -> std::unique_ptr<PPDXErrorObj> {
       p.Vendor().ParseSpecialOption(l.stream);
       return nullptr;
     }},
    {"*%KAVJobNote", [](KAVPPD& p, KeywordLine& l) { return p.Vendor().ParseJobNote(l.stream); }},
    {"*%KAVUIRequires", [](KAVPPD& p, KeywordLine& l) { return p.Vendor().ParseUIConstraint(l.stream, true); }},
};

}  // namespace

// Every part names a server-data section, which all start with "VX"; a
// keyword without "VX" (nearly every line) needs no further search.
static_assert(std::all_of(kSkippedKeywordParts.begin(), kSkippedKeywordParts.end(),
                          [](std::string_view part) { return part.substr(0, 2) == "VX"; }));

namespace {

// A part occurs in the keyword exactly where the keyword, from one of its
// "VX"s on, starts with that part: only those places are compared (most
// keywords with a "VX" are option keywords with one, at the start).
constexpr bool HoldsSkippedPart(std::string_view keyword) {
  for (std::size_t at = keyword.find("VX"); at != std::string_view::npos; at = keyword.find("VX", at + 1)) {
    const std::string_view rest = keyword.substr(at);
    if (std::any_of(kSkippedKeywordParts.begin(), kSkippedKeywordParts.end(),
                    [&](std::string_view part) { return rest.substr(0, part.size()) == part; }))
      return true;
  }
  return false;
}

// The parse looks a keyword up among the routes before it tests it for a
// skipped part (a route is found for a good share of the lines, and then
// the test is spared): that order is the same only while no route's keyword
// holds a part.
static_assert(std::none_of(std::begin(kRoutes), std::end(kRoutes),
                           [](const KeywordRoute& route) { return HoldsSkippedPart(route.keyword); }));

}  // namespace

bool IsSkippedKeyword(std::string_view keyword) { return HoldsSkippedPart(keyword); }

// Most lines carry keywords shorter than any route's ("*%", "*OpenUI",
// "*PageSize"): they need no search.
constexpr std::size_t kShortestRoute =
    std::min_element(std::begin(kRoutes), std::end(kRoutes), [](const KeywordRoute& a, const KeywordRoute& b) {
      return a.keyword.size() < b.keyword.size();
    })->keyword.size();

const KeywordRoute* FindKeywordRoute(std::string_view keyword) {
  if (keyword.size() < kShortestRoute) return nullptr;
  for (const KeywordRoute& route : kRoutes) {
    if (keyword == route.keyword) return &route;
  }
  return nullptr;
}

}  // namespace orlix
