// Labels and visibility of the settings outside the PPD.
#include "other_settings.h"

#include <initializer_list>

#include "ui/ui_text.h"

namespace orlixjp {
namespace {

using orlix::ui::Text;

QString Bare(const QString& key) { return key.startsWith('*') ? key.mid(1) : key; }

bool StartsWithAny(const QString& key, std::initializer_list<const char*> prefixes) {
  for (const char* prefix : prefixes)
    if (key.startsWith(QLatin1String(prefix))) return true;
  return false;
}

}  // namespace

bool IsPaperCatalogKey(const QString& key) {
  return StartsWithAny(Bare(key), {"VXPCMID", "VXPCName", "VXCoverSizePCMID", "VXCoverSizePCName"});
}

bool IsUnsetCatalogValue(const QString& value) {
  bool number = false;
  const int n = value.trimmed().toInt(&number);
  return number && n == -1;
}

OtherSetting DescribeOtherSetting(const QString& key, bool anyCatalogSlotSet) {
  const QString bare = Bare(key);
  OtherSetting out;
  if (IsPaperCatalogKey(bare)) {
    // Chosen in the paper catalog, never typed: read-only, and only when an
    // entry was chosen at all.
    if (!anyCatalogSlotSet) return out;
    out.shown = true;
    if (bare.startsWith("VXCoverSizePCMID")) {
      out.label = Text("JP_OTHER_CATALOG_COVER_ID", "Paper catalog, cover paper ID");
    } else if (bare.startsWith("VXCoverSizePCName")) {
      out.label = Text("JP_OTHER_CATALOG_COVER_NAME", "Paper catalog, cover paper");
    } else if (bare.startsWith("VXPCMID")) {
      out.label = Text("JP_OTHER_CATALOG_ID", "Paper catalog, paper ID");
    } else {
      out.label = Text("JP_OTHER_CATALOG_NAME", "Paper catalog, paper");
    }
    return out;
  }
  // The panel's own copy of the count and the lists and notes its dialogs
  // and the Printer tab keep.
  if (bare == "num copies" ||
      StartsWithAny(bare, {"RangeProp", "RangeNum", "Chapters", "SubsetFinishing", "MM_A", "PadCover",
                           "CoverPage_", "SlipSheet_", "PresetName", "PresetType", "PresetTimestampModified",
                           "VXControlBar", "VXOutProfile", "VXSimulation", "VXRGBOverride", "VXSpotPriority",
                           "VXGrayOverride"}))
    return out;
  out.shown = true;
  out.editable = true;
  if (bare == "VX_COPIES") {
    out.label = Text("JP_OTHER_COPIES", "Copies (print dialog)");
  } else if (bare == "VXOrientation") {
    out.label = Text("JP_OTHER_ORIENTATION", "Orientation (print dialog)");
  } else if (bare == "CustomPageSize") {
    out.label = Text("JP_OTHER_CUSTOM_SIZE", "Custom page size (points)");
  } else {
    out.label = key;  // a key this window does not know: shown as it came
  }
  return out;
}

QString ShownOtherValue(const QString& key, const QString& value) {
  if (IsPaperCatalogKey(key) && IsUnsetCatalogValue(value)) return Text("JP_OTHER_NOT_SET", "Not set");
  return value;
}

}  // namespace orlixjp
