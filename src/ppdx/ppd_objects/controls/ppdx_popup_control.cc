/*
 * Implements popup choices and the popup control. Each item keeps its keyword, display name and
 * code as NUL-terminated texts directly after its header: _PopupItem::Make allocates one item with
 * its texts, while PopupItemBatch gathers texts as the parser adds choices and lays every item out
 * in one aligned block. PPDXPopupControl owns the item list and tracks the selection through each
 * item's `selected` flag plus current_, which points into items_. SetValue, SetKeywordSelect and
 * SelectItem each refresh the key-value cache through UpdateKVCache. Server colour options also
 * match by display name and take unknown values as new choices.
 */
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"

#include <strings.h>

#include <array>
#include <cstring>

#include "ppdx/model_options.h"

namespace {
// Colour options whose choices the print server supplies; they match by
// display name too and accept values that are not in their list yet.
constexpr std::array<const char*, 7> kServerColourOptions = {
    "*VXSimulation", "*VXOutProfile",  "*VXRGBOverride", "*VXCurveAdjust",
    "*VXControlBar", "*VXSpotPriority", "*VXGrayOverride"};
}  // namespace

std::unique_ptr<_PopupItem> _PopupItem::Make(std::string_view keyword,
                                             std::optional<std::string_view> displayName,
                                             std::string_view code) {
  std::string_view name = displayName.value_or(std::string_view());
  // The 3 is one NUL for each text. Example: "A4" with name "A4 paper" and empty code needs 2 + 8
  // + 0 + 3 = 13 bytes after the header. An absent name is stored as an empty text, and hasName_
  // tells it apart from an empty translation.
  std::size_t textBytes = keyword.size() + name.size() + code.size() + 3;
  return std::unique_ptr<_PopupItem>(
      new (textBytes) _PopupItem(keyword, name, displayName.has_value(), code));
}

_PopupItem::_PopupItem(std::string_view keyword, std::string_view name, bool hasName,
                       std::string_view code) noexcept
    : hasName_(hasName) {
  char* out = text();
  auto put = [&out](std::string_view piece) {
    if (!piece.empty()) std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
    *out++ = '\0';
  };
  put(keyword);
  // Offsets are taken after each put, so they include the preceding NULs: for "A4" then "A4
  // paper", nameAt_ is 3 and codeAt_ is 12. keyword() relies on nameAt_ - 1 being the keyword
  // length.
  nameAt_ = static_cast<std::uint32_t>(out - text());
  put(name);
  codeAt_ = static_cast<std::uint32_t>(out - text());
  put(code);
  codeLength_ = static_cast<std::uint32_t>(code.size());
}

void PopupItemBatch::Add(std::string_view keyword, std::optional<std::string_view> displayName,
                         std::string_view code) {
  std::string_view name = displayName.value_or(std::string_view());
  // The entry records an offset into texts_, not a pointer, because the resize below may move the
  // buffer.
  Entry entry{texts_.size(), static_cast<std::uint32_t>(keyword.size()), static_cast<std::uint32_t>(name.size()),
              static_cast<std::uint32_t>(code.size()), displayName.has_value()};
  // The texts as an item lays them out, so that each is copied in one go.
  texts_.resize(entry.textAt + keyword.size() + name.size() + code.size() + 3);
  char* out = texts_.data() + entry.textAt;
  for (std::string_view piece : {keyword, name, code}) {
    if (!piece.empty()) std::memcpy(out, piece.data(), piece.size());  // an empty view may be null
    out += piece.size();
    *out++ = '\0';
  }
  entries_.push_back(entry);
}

// An empty batch yields an empty block and item list.
PopupItemBlock PopupItemBatch::Make() const {
  PopupItemBlock made;
  if (entries_.empty()) return made;
  // Each item at a multiple of its alignment: its header, then its texts.
  constexpr std::size_t kAlign = alignof(_PopupItem);
  auto bytesOf = [](const Entry& entry) {
    std::size_t bytes = sizeof(_PopupItem) + entry.keywordLength + entry.nameLength + entry.codeLength + 3;
    // Rounding keeps every header aligned. The header is three uint32s and three bools (16 bytes,
    // alignment 4), so 16 + 13 text bytes for "A4" round to 32.
    return (bytes + kAlign - 1) / kAlign * kAlign;
  };
  std::size_t total = 0;
  for (const Entry& entry : entries_) total += bytesOf(entry);
  made.block.reset(new std::byte[total]);
  made.items.reserve(entries_.size());
  std::byte* at = made.block.get();
  for (const Entry& entry : entries_) {
    // The item is built in place and inBlock_ is set, so its destroying delete only runs the
    // destructor. The block itself is freed by whoever holds PopupItemBlock::block.
    auto* item = ::new (static_cast<void*>(at)) _PopupItem();
    const std::size_t textBytes = entry.keywordLength + entry.nameLength + entry.codeLength + 3;
    // Add stored the texts in the same keyword, name, code layout, so one copy fills the item. The
    // offsets below are recomputed from the lengths exactly as the constructor derives them.
    std::memcpy(item->text(), texts_.data() + entry.textAt, textBytes);
    item->nameAt_ = entry.keywordLength + 1;
    item->codeAt_ = item->nameAt_ + entry.nameLength + 1;
    item->codeLength_ = entry.codeLength;
    item->hasName_ = entry.hasName;
    item->inBlock_ = true;
    made.items.emplace_back(item);
    at += bytesOf(entry);
  }
  return made;
}

std::optional<std::string_view> _PopupItem::localName() const {
  if (!hasName_) return std::nullopt;
  // The length subtracts the NUL after the name.
  return std::string_view(text() + nameAt_, codeAt_ - nameAt_ - 1);
}

std::string _PopupItem::title() const {
  std::optional<std::string_view> name = localName();
  return std::string(name && !name->empty() ? *name : keyword());
}

PPDXPopupControl::PPDXPopupControl(const char* keyword, std::string displayName,
                                   std::vector<std::string> flags, bool visible,
                                   bool canSelectMultiple, bool installable, PopupItemList items,
                                   const char* defaultKeyword, UIConstraints* store)
    : PPDXControl(kCntlPopup, keyword, std::move(displayName), std::move(flags), std::string(),
                  visible, store),
      multiple_(canSelectMultiple),
      installable_(installable),
      items_(std::move(items)) {
  // Without a default keyword nothing is selected and current_ stays null, so PostScript writes
  // nothing until a choice is made.
  if (defaultKeyword) {
    defaultKeyword_ = defaultKeyword;
    SetKeywordSelect(defaultKeyword, true);
  }
}

PPDXPopupControl::PPDXPopupControl(const char* keyword, std::string displayName,
                                   std::vector<std::string> flags, bool visible,
                                   bool canSelectMultiple, bool installable, PopupItemBlock items,
                                   const char* defaultKeyword, UIConstraints* store)
    : PPDXControl(kCntlPopup, keyword, std::move(displayName), std::move(flags), std::string(),
                  visible, store),
      multiple_(canSelectMultiple),
      installable_(installable),
      itemBlock_(std::move(items.block)),
      items_(std::move(items.items)) {
  if (defaultKeyword) {
    defaultKeyword_ = defaultKeyword;
    SetKeywordSelect(defaultKeyword, true);
  }
}

_PopupItem* PPDXPopupControl::FirstItem() {
  // The cursor is a single member, so starting a second walk resets any walk already in progress.
  itemCursor_ = 0;
  return NextItem();
}

_PopupItem* PPDXPopupControl::NextItem() {
  return itemCursor_ < items_.size() ? items_[itemCursor_++].get() : nullptr;
}

void PPDXPopupControl::AppendPopupItem(std::unique_ptr<_PopupItem> item) {
  if (item) items_.push_back(std::move(item));
}

_PopupItem* PPDXPopupControl::FindItem(const char* option) const {
  if (!option) return nullptr;
  // Keywords are compared exactly, byte for byte, and the first item in list order wins.
  for (const auto& item : items_)
    if (item->keyword() == option) return item.get();
  return nullptr;
}

bool PPDXPopupControl::IsServerColourOption() const {
  const char* k = Keyword();
  if (!k) return false;
  // The control keyword must equal one of the seven names exactly, including the leading '*'.
  for (const char* c : kServerColourOptions)
    if (!std::strcmp(c, k)) return true;
  return false;
}

int PPDXPopupControl::GetValue() const {
  // With several items selected, the earliest one decides the result.
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->selected) return static_cast<int>(i + 1);
  return 0;
}

void PPDXPopupControl::SetValue(int index) {
  _PopupItem* chosen = nullptr;
  for (size_t i = 0; i < items_.size(); ++i) {
    // Example: SetValue(2) on three items selects only the second. For index 0 or an index past
    // the end, every item is deselected while current_ keeps its earlier item, and the cache is
    // then given that item's keyword.
    bool hit = index > 0 && static_cast<size_t>(index) == i + 1;
    items_[i]->selected = hit;
    if (hit) chosen = items_[i].get();
  }
  if (chosen) current_ = chosen;
  UpdateKVCache(Keyword(), current_ ? current_->keywordCString() : nullptr);
}

bool PPDXPopupControl::SetKeywordSelect(const char* option, bool select) {
  // Returns false without touching the cache.
  if (!option || items_.empty()) return false;
  // Only the first item with the keyword is chosen, as FindItem finds it: a
  // PPD may repeat a choice, and a single-choice popup never holds two.
  bool found = false;
  for (const auto& item : items_) {
    if (!found && item->keyword() == option) {
      item->selected = select;
      current_ = item.get();
      found = true;
      // A multi-choice popup stops at the hit and leaves the other items as they were. A
      // single-choice popup keeps scanning so that every other item is cleared. With `select`
      // false the item is deselected but still becomes current_.
      if (multiple_) break;
    } else if (!multiple_) {
      item->selected = false;
    }
  }
  // The cache receives `option` even when no item carries it.
  UpdateKVCache(Keyword(), option);
  return found;
}

void PPDXPopupControl::SelectItem(_PopupItem* item) {
  if (!multiple_)
    for (const auto& other : items_) other->selected = false;
  // `item` must be non-null and belong to items_.
  item->selected = true;
  current_ = item;
  UpdateKVCache(Keyword(), item->keywordCString());
}

bool PPDXPopupControl::IsKeywordSelected(const char* option) const {
  const _PopupItem* item = FindItem(option);
  return item && item->selected;
}

int PPDXPopupControl::DefaultValue() const {
  int computed = 0;
  if (defaultKeyword_) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i]->keyword() == *defaultKeyword_) {
        // 1-based position; stays 0 when there is no default keyword or no item carries it.
        computed = static_cast<int>(i + 1);
        break;
      }
  }
  // Once the popup job-note answers were read and no popup job note exists,
  // the override no longer applies.
  const orlix::PopupJobNoteState& notes = orlix::PopupJobNotes();
  // A nonzero override wins unless the popup-job-note preferences were read and found no popup job
  // note. Example: override 3, prefsRead true, popupNoteExists false returns the computed index
  // instead.
  if (defaultOverride_ != 0 && !(notes.prefsRead && !notes.popupNoteExists)) return defaultOverride_;
  return computed;
}

// A default of 0 goes through SetValue, so it deselects every item.
void PPDXPopupControl::ResetToDefaultValue() { SetValue(DefaultValue()); }

size_t PPDXPopupControl::GetKeywordPSData(const char* option, std::string* buffer) const {
  const _PopupItem* item = FindItem(option);
  if (!item) return 0;
  // Passes the item's code and keyword to GeneratePSOutputData; an unknown option writes nothing
  // and returns 0.
  return GeneratePSOutputData(buffer, item->code(), item->keyword(), true);
}

size_t PPDXPopupControl::PostScript(std::string* buffer) {
  if (!current_) return 0;
  return GetKeywordPSData(current_->keywordCString(), buffer);
}

const char* PPDXPopupControl::GetKeywordLocalName(const char* option) const {
  const _PopupItem* item = FindItem(option);
  // The pointer is into the item's own texts and is valid only as long as the item is.
  return item ? item->displayName() : nullptr;
}

std::optional<std::string> PPDXPopupControl::GetKeywordCFLocalName(const char* option) const {
  const _PopupItem* item = FindItem(option);
  if (!item) return std::nullopt;
  std::optional<std::string_view> name = item->localName();
  if (!name) return std::nullopt;
  return std::string(*name);
}

std::optional<std::string> PPDXPopupControl::GetKeywordLocalNameAtIndex(size_t index) {
  // An index past the end resets the control to its default and returns that choice's keyword
  // rather than a display name.
  if (index < items_.size()) return std::string(items_[index]->displayName());
  ResetToDefaultValue();
  return CopyCurrentControlValueString();
}

std::optional<std::string> PPDXPopupControl::CopyCurrentControlValueString() {
  if (!current_) return std::nullopt;
  return std::string(current_->keyword());
}

void PPDXPopupControl::SetCurrentControlWithCFString(const std::string& text) {
  bool colour = IsServerColourOption();
  for (size_t i = 0; i < items_.size(); ++i) {
    const _PopupItem& item = *items_[i];
    // Matching is exact on the keyword. Colour options also compare the display name
    // case-insensitively, but only for items whose translation is present.
    bool match = item.keyword() == text;
    if (!match && colour && item.localName())
      match = strcasecmp(item.displayName(), text.c_str()) == 0;
    if (match) {
      SetValue(static_cast<int>(i + 1));
      return;
    }
  }
  if (!colour) return;
  // The new item is allocated on its own, so it can sit beside block items; its text becomes both
  // keyword and name, with empty code. Non-colour popups ignore unmatched text.
  AppendPopupItem(_PopupItem::Make(text, text, std::string()));
  if (!SetKeywordSelect(text.c_str(), true)) SetValue(DefaultValue());
}

bool PPDXPopupControl::Rebuild(const std::string& displayName, PopupItemList items,
                               const char* defaultKeyword) {
  // Returns false and changes nothing when no choice is current.
  if (!current_) return false;
  // The keyword is copied because the move assignment below destroys the old items that current_
  // points into.
  std::string remembered(current_->keyword());
  if (displayName != DisplayName()) SetDisplayName(displayName);
  current_ = nullptr;
  items_ = std::move(items);
  itemCursor_ = 0;
  if (defaultKeyword)
    defaultKeyword_ = defaultKeyword;
  else
    defaultKeyword_.reset();
  // The default is applied first; the remembered choice then replaces it only when the new list
  // still carries that keyword. itemBlock_ is left as it is.
  SetValue(DefaultValue());
  if (FindItem(remembered.c_str())) SetKeywordSelect(remembered.c_str(), true);
  return true;
}
