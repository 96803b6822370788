// How the Job Settings page shows a setting that is no option of the PPD:
// what the panel keeps for itself (paper-catalog slots nobody filled, the
// second copy count, the mixed-media and cover lists its own dialogs edit,
// the preset notes the Printer tab sets) stays out of sight and goes back
// as handed over; the rest gets a label a person can read.
#pragma once

#include <QString>

namespace orlixjp {

struct OtherSetting {
  bool shown = false;     // listed in the Other Settings box
  bool editable = false;  // a field the user may change, else a read-only text
  QString label;          // from the string tables; the key itself when unknown
};

// `key` as handed over (with or without a leading "*").
// `anyCatalogSlotSet`: whether one of the paper-catalog slots holds a value,
// in which case all four are shown together.
OtherSetting DescribeOtherSetting(const QString& key, bool anyCatalogSlotSet);

// Whether `key` is one of the four paper-catalog slots.
bool IsPaperCatalogKey(const QString& key);
// Whether a paper-catalog slot's value means "no entry chosen".
bool IsUnsetCatalogValue(const QString& value);

// A value as the box shows it: "-1" of a paper-catalog slot in words.
QString ShownOtherValue(const QString& key, const QString& value);

}  // namespace orlixjp
