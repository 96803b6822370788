// The kind items of each control: saving them, rebuilding a control from
// them, and restoring a parsed control's value from them.
#include <limits>

#include "ppdx/model_settings_items.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_custom_page_size_control.h"
#include "ppdx/ppd_objects/controls/ppdx_float_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_special_option.h"
#include "ppdx/secret_link.h"

using namespace orlix::model_items;

namespace {

// Doubles read from settings become floats; values outside the float range
// (only damaged settings hold them) become 0.
float ToFloat(double value) {
  // The test is written negated so that NaN also gives 0, since every comparison with NaN is
  // false: 1e39 and NaN become 0, and 3.5 becomes 3.5f.
  if (!(value >= -std::numeric_limits<float>::max() && value <= std::numeric_limits<float>::max()))
    return 0.0f;
  return static_cast<float>(value);
}

// A missing item reads as 0.0 before the range check.
float ReadFloat(Settings& settings, unsigned tag, int id) {
  return ToFloat(ReadDouble(settings, tag, id).value_or(0.0));
}

}  // namespace

// Popup.

PPDXPopupControl::PPDXPopupControl(Settings& settings, int id, UIConstraints* store)
    : PPDXControl(kCntlPopup, settings, id, store),
      multiple_(ReadFlag(settings, kPopupMultiple, id).value_or(false)),
      installable_(ReadFlag(settings, kPopupInstallable, id).value_or(false)) {
  // Without a saved default the keyword stays unset, and Save then writes none either.
  if (std::optional<std::string> keyword = ReadText(settings, kPopupDefault, id))
    defaultKeyword_ = std::move(*keyword);
  // A missing count gives an empty list; the same kMaxPopupItems limit is checked by Save before
  // it writes.
  const long count = ReadCount(settings, kPopupItemCount, id, kMaxPopupItems).value_or(0);
  _PopupItem* lastSelected = nullptr;
  for (long index = 0; index < count; ++index) {
    // Save derives item ids with the same call and index, so the records of item n line up in both
    // directions.
    const int item = PopupItemId(id, index);
    std::optional<std::string> keyword = ReadText(settings, kPopupItemKeyword, item);
    // The name goes through the external reader to match PutExternal in Save; with no record it
    // stays empty and the item gets no local name.
    std::optional<std::string> name = ReadExternal(settings, kPopupItemName, item);
    std::optional<std::string> code = ReadText(settings, kPopupItemCode, item);
    std::optional<bool> selected = ReadFlag(settings, kPopupItemSelected, item);
    // Every saved item has records; a count beyond them (damaged settings)
    // ends the list instead of making up to a hundred thousand empty items
    // per popup from a few bytes.
    if (!keyword && !name && !code && !selected) break;
    // A missing keyword or code becomes the empty string rather than dropping the item.
    auto popupItem = _PopupItem::Make(keyword.value_or(std::string()), std::move(name),
                                                  code.value_or(std::string()));
    popupItem->selected = selected.value_or(false);
    // When several items are flagged the last one wins: with items 0 and 2 flagged, item 2 is the
    // one passed to SelectItem.
    if (popupItem->selected) lastSelected = popupItem.get();
    items_.push_back(std::move(popupItem));
  }
  // With no flagged item SelectItem is not called, and every item keeps the flag it was read with.
  if (lastSelected) SelectItem(lastSelected);
}

bool PPDXPopupControl::Save(Settings& settings, int id) const {
  // The base record and the kind marker come first; the first failed write ends the save with
  // false, leaving the items already written in place.
  if (!PPDXControl::Save(settings, id) || !PutMarker(settings, kPopupKind, id) ||
      !PutFlag(settings, kPopupMultiple, id, multiple_))
    return false;
  if (defaultKeyword_ && !PutText(settings, kPopupDefault, id, *defaultKeyword_)) return false;
  // An empty popup writes no count, which the constructor reads back as zero items.
  if (!items_.empty()) {
    if (static_cast<long>(items_.size()) > kMaxPopupItems ||
        !PutInt64(settings, kPopupItemCount, id, static_cast<std::int64_t>(items_.size())))
      return false;
  }
  for (std::size_t index = 0; index < items_.size(); ++index) {
    const _PopupItem& popupItem = *items_[index];
    const int item = PopupItemId(id, static_cast<long>(index));
    // The name record is written only when the item has a local name, so the reader's empty result
    // round-trips.
    std::optional<std::string_view> name = popupItem.localName();
    if (!PutText(settings, kPopupItemKeyword, item, popupItem.keyword()) ||
        (name && !PutExternal(settings, kPopupItemName, item, std::string(*name))) ||
        !PutText(settings, kPopupItemCode, item, popupItem.code()) ||
        !PutFlag(settings, kPopupItemSelected, item, popupItem.selected))
      return false;
  }
  // The installable flag is written only when set; its absence reads back as false.
  return !installable_ || PutFlag(settings, kPopupInstallable, id, true);
}

// Restores only the selection, for as many items as the control has now. Every flag is read before
// any is applied: with three items and the flag of item 2 missing, it returns false and the
// selection stays untouched.
bool PPDXPopupControl::Restore(Settings& settings, int id) {
  std::vector<bool> selection;
  for (std::size_t index = 0; index < items_.size(); ++index) {
    std::optional<bool> selected =
        ReadFlag(settings, kPopupItemSelected, PopupItemId(id, static_cast<long>(index)));
    if (!selected) return false;
    selection.push_back(*selected);
  }
  _PopupItem* lastSelected = nullptr;
  for (std::size_t index = 0; index < items_.size(); ++index) {
    // The same rule as the constructor: all flags are copied and only the last selected item goes
    // to SelectItem.
    items_[index]->selected = selection[index];
    if (selection[index]) lastSelected = items_[index].get();
  }
  if (lastSelected) SelectItem(lastSelected);
  return true;
}

// Boolean.

PPDXBooleanControl::PPDXBooleanControl(Settings& settings, int id, UIConstraints* store)
    : PPDXControl(kCntlBoolean, settings, id, store),
      value_(ReadFlag(settings, kBooleanValue, id).value_or(false)),
      default_(ReadFlag(settings, kBooleanDefault, id).value_or(false)),
      trueText_(ReadText(settings, kBooleanTrueText, id).value_or(std::string())),
      trueCode_(ReadText(settings, kBooleanTrueCode, id).value_or(std::string())),
      falseText_(ReadText(settings, kBooleanFalseText, id).value_or(std::string())),
      falseCode_(ReadText(settings, kBooleanFalseCode, id).value_or(std::string())) {
  // value_ is read directly in the initializer list, so the cache is filled here as in the other
  // constructor.
  UpdateKVCache(Keyword(), value_ ? "True" : "False");
}

bool PPDXBooleanControl::Save(Settings& settings, int id) const {
  // Base record, kind marker, then all six fields; && stops at the first failed write.
  return PPDXControl::Save(settings, id) && PutMarker(settings, kBooleanKind, id) &&
         PutFlag(settings, kBooleanValue, id, value_) &&
         PutFlag(settings, kBooleanDefault, id, default_) &&
         PutText(settings, kBooleanTrueText, id, trueText_) &&
         PutText(settings, kBooleanFalseText, id, falseText_) &&
         PutText(settings, kBooleanTrueCode, id, trueCode_) &&
         PutText(settings, kBooleanFalseCode, id, falseCode_);
}

// Texts, codes and default keep their parsed values; SetValue also refreshes the key-value cache.
bool PPDXBooleanControl::Restore(Settings& settings, int id) {
  std::optional<bool> value = ReadFlag(settings, kBooleanValue, id);
  if (!value) return false;
  SetValue(*value);
  return true;
}

// Range.

PPDXRangeControl::PPDXRangeControl(Settings& settings, int id, UIConstraints* store)
    : PPDXControl(kCntlRange, settings, id, store),
      value_(ReadInt64(settings, kRangeValue, id).value_or(0)),
      min_(ReadInt64(settings, kRangeMin, id).value_or(0)),
      max_(ReadInt64(settings, kRangeMax, id).value_or(0)),
      increment_(ReadInt64(settings, kRangeIncrement, id).value_or(0)),
      default_(ReadInt64(settings, kRangeDefault, id).value_or(0)) {}

bool PPDXRangeControl::Save(Settings& settings, int id) const {
  // All five values are written on every save, so the settings constructor finds each one.
  return PPDXControl::Save(settings, id) && PutMarker(settings, kRangeKind, id) &&
         PutInt64(settings, kRangeValue, id, value_) && PutInt64(settings, kRangeMin, id, min_) &&
         PutInt64(settings, kRangeMax, id, max_) &&
         PutInt64(settings, kRangeIncrement, id, increment_) &&
         PutInt64(settings, kRangeDefault, id, default_);
}

bool PPDXRangeControl::Restore(Settings& settings, int id) {
  std::optional<std::int64_t> value = ReadInt64(settings, kRangeValue, id);
  if (!value) return false;
  // The default is kept as the PPD gives it, even off the increment.
  if (*value == default_) {
    // value_ changed without SetValue, so cache_ is cleared here by hand.
    value_ = default_;
    cache_.reset();
  } else {
    // Every other saved value goes through SetValue and its rules.
    SetValue(*value);
  }
  return true;
}

// Float range.

PPDXFloatRangeControl::PPDXFloatRangeControl(Settings& settings, int id, UIConstraints* store)
    : PPDXControl(kCntlFloatRange, settings, id, store),
      value_(ReadFloat(settings, kFloatRangeValue, id)),
      min_(ReadFloat(settings, kFloatRangeMin, id)),
      max_(ReadFloat(settings, kFloatRangeMax, id)),
      increment_(ReadFloat(settings, kFloatRangeIncrement, id)),
      default_(ReadFloat(settings, kFloatRangeDefault, id)) {}

bool PPDXFloatRangeControl::Save(Settings& settings, int id) const {
  // The floats are widened to double; ToFloat narrows them back on reading, so every finite float
  // returns unchanged.
  return PPDXControl::Save(settings, id) && PutMarker(settings, kFloatRangeKind, id) &&
         PutDouble(settings, kFloatRangeValue, id, value_) &&
         PutDouble(settings, kFloatRangeMin, id, min_) &&
         PutDouble(settings, kFloatRangeMax, id, max_) &&
         PutDouble(settings, kFloatRangeIncrement, id, increment_) &&
         PutDouble(settings, kFloatRangeDefault, id, default_);
}

bool PPDXFloatRangeControl::Restore(Settings& settings, int id) {
  std::optional<double> value = ReadDouble(settings, kFloatRangeValue, id);
  if (!value) return false;
  // A value outside the float range becomes 0 first, then SetValue applies the limits.
  SetValue(ToFloat(*value));
  return true;
}

// Job note.

bool PPDXJobNote::HoldsSecret() const {
  // Any one of the five flags makes the note text secret, which decides whether Save encrypts it
  // and Restore decrypts it.
  return (flags_ & (kJNPassword | kJNEncrypt | kJNAESEncrypt | kJNResume | kJNMember)) != 0;
}

// Missing items read as 0, empty text or false; a null language encoding becomes the empty string.
PPDXJobNote::PPDXJobNote(Settings& settings, int id, const char* languageEncoding,
                         UIConstraints* store)
    : PPDXControl(kCntlJobNote, settings, id, store),
      maxLength_(ReadInt64(settings, kJobNoteMaxLength, id).value_or(0)),
      minLength_(ReadInt64(settings, kJobNoteMinLength, id).value_or(0)),
      flags_(static_cast<uint32_t>(ReadInt32(settings, kJobNoteFlags, id).value_or(0))),
      defaultNotes_(ReadText(settings, kJobNoteDefaultText, id).value_or(std::string())),
      languageEncoding_(languageEncoding ? languageEncoding : ""),
      notesOn_(ReadFlag(settings, kJobNoteOn, id).value_or(false)) {
  // The body runs after every field is set, and Restore needs flags_ and defaultNotes_ for its
  // secret check and its fallback text.
  PPDXJobNote::Restore(settings, id);
}

bool PPDXJobNote::Save(Settings& settings, int id) const {
  if (!PPDXControl::Save(settings, id) || !PutMarker(settings, kJobNoteKind, id)) return false;
  // With no note no text item is written; when encryption gives no result the text item is skipped
  // too, and Restore then falls back to the default or to no note.
  if (notes_) {
    if (!HoldsSecret()) {
      if (!PutBytes(settings, kJobNoteText, id, *notes_)) return false;
    } else if (std::optional<std::string> sealed = orlix::EncryptPresetValue(CopyNotes())) {
      if (!PutBytes(settings, kJobNoteText, id, *sealed)) return false;
    }
  }
  // These fields are written whether or not there is a note.
  return PutText(settings, kJobNoteDefaultText, id, defaultNotes_) &&
         PutInt64(settings, kJobNoteMaxLength, id, maxLength_) &&
         PutInt64(settings, kJobNoteMinLength, id, minLength_) &&
         PutInt32(settings, kJobNoteFlags, id, static_cast<std::int32_t>(flags_)) &&
         PutFlag(settings, kJobNoteOn, id, notesOn_);
}

bool PPDXJobNote::Restore(Settings& settings, int id) {
  std::optional<std::string> text = ReadBytes(settings, kJobNoteText, id);
  // A failed decryption leaves no text, which takes the fallback below.
  if (text && HoldsSecret()) text = orlix::DecryptPresetValue(*text);
  if (text) {
    // The bytes are taken as a whole string rather than through SetNotes, whose char pointer would
    // end the text at the first zero byte.
    notes_ = std::move(*text);
    notesDisplay_ = *notes_;
    cache_.reset();
  } else if (HoldsSecret() && !defaultNotes_.empty()) {
    SetNotes(defaultNotes_.c_str());
  } else {
    SetNotes(nullptr);
  }
  // A missing text is not a failure, so the controls after this one still restore.
  return true;
}

// Special option.

PPDXSpecialOption::PPDXSpecialOption(Settings& settings, int id, UIConstraints* store)
    : PPDXControl(kCntlSpecialOption, settings, id, store),
      value_(ReadText(settings, kSpecialOptionValue, id).value_or(std::string())) {}

bool PPDXSpecialOption::Save(Settings& settings, int id) const {
  return PPDXControl::Save(settings, id) && PutMarker(settings, kSpecialOptionKind, id) &&
         PutText(settings, kSpecialOptionValue, id, value_);
}

bool PPDXSpecialOption::Restore(Settings& settings, int id) {
  // A missing value becomes the empty string; this never fails.
  value_ = ReadText(settings, kSpecialOptionValue, id).value_or(std::string());
  return true;
}

// Custom page size.

PPDXCustomPageSizeControl::PPDXCustomPageSizeControl(Settings& settings, int id)
    : PPDXControl(kCntlCustomPageSize, settings, id, nullptr),
      width_(ReadFloat(settings, kCustomPageWidth, id)),
      height_(ReadFloat(settings, kCustomPageHeight, id)),
      minWidth_(ReadFloat(settings, kCustomPageMinWidth, id)),
      maxWidth_(ReadFloat(settings, kCustomPageMaxWidth, id)),
      minHeight_(ReadFloat(settings, kCustomPageMinHeight, id)),
      maxHeight_(ReadFloat(settings, kCustomPageMaxHeight, id)) {}

bool PPDXCustomPageSizeControl::Save(Settings& settings, int id) const {
  // Both the chosen size and all four limits are saved, though Restore reads back only the size.
  return PPDXControl::Save(settings, id) && PutMarker(settings, kCustomPageSizeKind, id) &&
         PutDouble(settings, kCustomPageWidth, id, width_) &&
         PutDouble(settings, kCustomPageHeight, id, height_) &&
         PutDouble(settings, kCustomPageMinWidth, id, minWidth_) &&
         PutDouble(settings, kCustomPageMaxWidth, id, maxWidth_) &&
         PutDouble(settings, kCustomPageMinHeight, id, minHeight_) &&
         PutDouble(settings, kCustomPageMaxHeight, id, maxHeight_);
}

bool PPDXCustomPageSizeControl::Restore(Settings& settings, int id) {
  // The custom size has no value that must come back: without saved items
  // nothing changes, and the controls after it still restore.
  std::optional<double> width = ReadDouble(settings, kCustomPageWidth, id);
  std::optional<double> height = ReadDouble(settings, kCustomPageHeight, id);
  // Both values are needed: with only one present neither changes, and the limits are never
  // restored.
  if (width && height) {
    width_ = ToFloat(*width);
    height_ = ToFloat(*height);
  }
  return true;
}
