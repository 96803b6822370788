// PDEData: which controls may appear on the quick-access panel.
#include <cstring>
#include <string_view>

#include "panel/pde_data.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/ppdx_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"

namespace {

// Expert colour settings: edited in the full properties only.
constexpr const char* kExpertChromataKeywords[] = {
    "*VXRGBOverride", "*VXColorRendDict", "*VXRGBSep",      "*VXSimulation",     "*VXSimSpeed",
    "*VXOutProfile",  "*VXSpotColors",    "*VXPureBlack",   "*VXBlkOvpCtrl",     "*VXKOnlyGrayCMYK",
    "*VXKOnlyGrayRGB", "*VXPaperSim",     "*VXSpotPriority", "*VXGrayOverride",
};

// Colour settings whose server-supplied value travels in a job note.
constexpr const char* kSpecialChromataKeywords[] = {
    "*VXOutProfile", "*VXSimulation", "*VXRGBOverride", "*VXSpotPriority", "*VXGrayOverride",
};

// Controls that never appear on the quick-access panel. Some keywords stand
// twice; the table is compared as a whole.
constexpr const char* kBasicPanelExclusions[] = {
    "*VXMMInUse", "*VXMMInsType", "*VXMMCover", "*VXImageUnit", "*VXImageFlag", "*VXImageAlign",
    "*VXRIPBooklet", "*VXBookCoverEnabled", "*VXBookCoverTray", "*VXBookFrCover", "*VXBookBkCover",
    "*VXBookCoverInType", "*VXBookletCreep", "*VXBookletReduce", "*VXBookAutoSpine",
    "*VXBookNumSheetPerSubset", "*VXBookCentering", "*VXNUpOption", "*KAVPrintTime", "*VXEmbeddedRGB",
    "*VXNUpBoundingBox", "*VXClearCoat", "*VXTextClearCoat", "*VXGraphicClearCoat", "*VXImageClearCoat",
    "*VXSpotColorClearCoat", "*VXImageWiseRange", "*VXImageWise_RangeType", "*VXImageWise_RangeValue",
    "*VXEmbeddedCMYK", "*VXSubsetFinishingInUse", "*VXEnhancedFF", "*VXClearDryInk_RangeType",
    "*VXClearDryInk_RangeValue", "*VXMMTabShift", "*VXControlBar", "*VXPostFlight", "*VXProgressives",
    "*VXDocServer", "*VXDSUserName", "*VXDSPassword", "*VXDSFileName", "*VXHTScreen",
    "*VXBookSpineContentType", "*VXBookScaling", "*VXBookTrimType", "*VXBookFaceTrimOnly",
    "*VXColorant_NoTonerLimit", "*VXColorant1Area", "*VXColorant1Text", "*VXColorant1Graphic",
    "*VXColorant1Image", "*VXColorant1Spot", "*VXColorant1Pass", "*VXColorant1_RangeType",
    "*VXColorant1_RangeValue", "*VXDisplayJobTracking", "*VXAccountSetting", "*VXAccountShowLast",
    "*PageSize", "*VXCurveAdjust", "VXSlipSheetPaperCatalog", "VXCoverPagePaperCatalog",
    "*VXBlackPointCompCMYK", "*VXColorant1Rip", "*VXColorant2Rip", "*VXColorant2Area", "*VXColorant2Text",
    "*VXColorant1Image", "*VXColorant2Graphic", "*VXColorant1Spot", "*VXColorant2Image",
    "*VXColorant1Pass", "*VXColorant2Pass", "*VXColorant1_LimitCoverage", "*VXColorant1_RangeType",
    "*VXColorant2_LimitCoverage", "*VXColorant2_RangeType", "*VXColorant1_RangeValue", "*VXColorant1Text",
    "*VXColorant2_RangeValue", "*VXColorant2Spot", "*VXProcessNColorants", "*VXProcessColorantsSpotOnly",
    "*VXMltClrPrntMap", "*VXSubstColors", "*VXEmbeddedGray", "*VXGrayColorRendDict", "*VXKOnlyGray",
    "*VXCMYKColorRendDict", "*VXColorant1Enable", "*VXSlipsheetOffs", "*VXInterlvMedia",
    "*VXColorant2Enable", "*VXColorant2Optimised", "*VXColorant1Optimised",
};
// The count includes the repeated keywords, so adding or removing any entry must change this
// number too. Entries written without "*" match only a keyword written the same way.
static_assert(std::size(kBasicPanelExclusions) == 96, "the exclusion table compares 96 entries");

template <std::size_t N>
bool InTable(const char* const (&table)[N], std::string_view keyword) {
  // Matching is exact and case-sensitive: "*VXSimSpeed" matches, but "*VXSimSpeedX" does not.
  for (const char* entry : table)
    if (keyword == entry) return true;
  return false;
}

}  // namespace

bool PDEData::isBidiKeyword(const char* keyword) {
  if (!keyword) return false;
  std::string_view k(keyword);
  // The keyword must be longer than four characters and end in "Bidi": "*VXBidi" qualifies, while
  // "Bidi" alone and "*VXBIDI" do not.
  return k.size() > 4 && k.substr(k.size() - 4) == "Bidi";
}

bool PDEData::isExpertChromataControl(const char* keyword) {
  return keyword && InTable(kExpertChromataKeywords, keyword);
}

bool PDEData::isSpecialChromataControl(const char* keyword) {
  if (!keyword) return false;
  // Unlike the expert check, this is a substring test: any keyword that contains a table entry,
  // such as "*VXOutProfileName", counts.
  for (const char* entry : kSpecialChromataKeywords)
    if (std::strstr(keyword, entry)) return true;
  return false;
}

bool PDEData::IsValidBasicPanelControl(PPDXControl* control) {
  // Whether the model has "*VXCurveAdjust" is looked up once per PDEData and cached, even when
  // this call's control is null. A model without controls caches 0.
  if (curve_adjust_ < 0)
    curve_adjust_ = (model_ && model_->GetControls() && model_->GetControls()->Find("*VXCurveAdjust", true)) ? 1 : 0;
  if (!control) return false;
  const char* keyword = control->Keyword();
  PPDXElement* parent = control->GetParent();
  // A control whose parent is the "VXPPInstallableOptions" group is excluded, whatever its
  // keyword.
  if (parent && parent->Keyword() && std::strcmp(parent->Keyword(), "VXPPInstallableOptions") == 0) return false;
  // These checks come before the null-keyword test, so a control without a keyword still fails
  // when IsNoOrlixDriverUI is true.
  if (isBidiKeyword(keyword) || isExpertChromataControl(keyword) || control->IsNoOrlixDriverUI()) return false;
  // A control without a keyword cannot be looked up in the tables and is accepted.
  if (!keyword) return true;
  // The colour-mode control is dropped only when the model also has "*VXCurveAdjust".
  if (curve_adjust_ == 1 && std::strcmp(keyword, "*VXColorMode") == 0) return false;
  if (InTable(kBasicPanelExclusions, keyword)) return false;
  return true;
}

bool PDEData::MayBeShortcut(PPDXControl* control) {
  if (!control) return false;
  CNTL_TYPE type = control->Type();
  // The kind is checked first, so ranges and other kinds are refused before the exclusion tables
  // are consulted or the curve flag is cached.
  if (type != kCntlJobNote && type != kCntlBoolean && type != kCntlPopup) return false;
  return IsValidBasicPanelControl(control);
}
