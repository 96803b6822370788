// PDEData: the settings that have no PPD control, kept in the host's print
// settings, and the watermarks and shortcuts kept per queue in the address
// list.
#include <cstdio>
#include <string>

#include "panel/pde_data.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "serverdata/wide_text.h"

namespace {

// Block numbers for the address list's data-blob calls; they keep each queue's shortcut keywords
// (0) apart from its watermark descriptions (1).
constexpr int kShortcutBlock = 0;
constexpr int kWatermarkBlock = 1;
// kBlockRowBytes caps each stored blob row in UTF-8 bytes. kListTextBytes caps each key and value
// of the four key/value lists, both when saving and when restoring.
constexpr std::size_t kBlockRowBytes = 1023;
constexpr std::size_t kListTextBytes = 255;

// Print-settings keys for one list: a count key and two printf formats that take the entry index,
// so entry 2 of the mixed-media list is stored under "MMKey2" and "MMValue2".
struct ListKeys {
  const char* count;
  const char* key;    // printf format with the entry number
  const char* value;
};
constexpr ListKeys kMixedMediaKeys{".MMKey", "MMKey%d", "MMValue%d"};
constexpr ListKeys kPadCoverKeys{".PadCov", "PCovKey%d", "PCovValue%d"};
constexpr ListKeys kCoverPageKeys{".CovPag", "CovPagKey%d", "CovPagValue%d"};
constexpr ListKeys kSlipSheetKeys{".SlpSht", "SlpShtKey%d", "SlpShtValue%d"};

// snprintf into the 32-byte buffer truncates a longer result instead of overrunning.
std::string Numbered(const char* format, std::size_t i) {
  char key[32];
  std::snprintf(key, sizeof key, format, static_cast<int>(i));
  return key;
}

// UTF-8 of at most `limit` bytes, never cutting a character.
std::string CutUtf8(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // Steps back over continuation bytes (10xxxxxx) so the cut lands on a lead byte. For example,
  // "aé" (bytes 61 C3 A9) with limit 2: text[2] is A9, so end moves to 1 and the result is "a".
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

void SetString(PMPrintSettings settings, const std::string& key, const std::string& text) {
  orlix::PlistValue value(text);
  PMPrintSettingsSetValue(settings, key, &value);
}

void SetNumber(PMPrintSettings settings, const std::string& key, int number) {
  orlix::PlistValue value(number);
  PMPrintSettingsSetValue(settings, key, &value);
}

// Anything but kHostOk gives nullopt, so callers cannot tell a missing key from a failed read.
std::optional<orlix::PlistValue> Get(PMPrintSettings settings, const std::string& key) {
  orlix::PlistValue value;
  if (PMPrintSettingsGetValue(settings, key, &value) != orlix::kHostOk) return std::nullopt;
  return value;
}

// A number stored as an integer, real or decimal text.
std::optional<long long> AsNumber(const orlix::PlistValue& value) {
  // Checked in order: integer, then real (the cast truncates toward zero), then boolean as 1 or 0,
  // then text read as base 10. Text with no leading digits, such as "abc", gives nullopt, while
  // "12x" gives 12.
  if (value.AsInteger()) return *value.AsInteger();
  if (value.AsReal()) return static_cast<long long>(*value.AsReal());
  if (value.AsBoolean()) return *value.AsBoolean() ? 1 : 0;
  if (const std::string* text = value.AsString()) {
    char* end = nullptr;
    long long n = std::strtoll(text->c_str(), &end, 10);
    if (end != text->c_str()) return n;
  }
  return std::nullopt;
}

std::optional<std::wstring> AsWide(const orlix::PlistValue& value) {
  if (!value.AsString()) return std::nullopt;
  // Values that are not strings give nullopt. Strings are cut to kListTextBytes before conversion.
  return orlix::Utf8ToWide(CutUtf8(*value.AsString(), kListTextBytes));
}

void SaveList(PMPrintSettings settings, orlix::WideKeyValueList& list, const ListKeys& keys) {
  // The count goes first, then each entry's key and value, each cut to kListTextBytes. RestoreList
  // reads only the entries below this count.
  SetNumber(settings, keys.count, static_cast<int>(list.count()));
  for (std::size_t i = 0; i < list.count(); ++i) {
    const orlix::WideKeyValue& e = list.At(i);
    SetString(settings, Numbered(keys.key, i), CutUtf8(orlix::WideToUtf8(e.key), kListTextBytes));
    SetString(settings, Numbered(keys.value, i), CutUtf8(orlix::WideToUtf8(e.value), kListTextBytes));
  }
}

void RestoreList(PMPrintSettings settings, orlix::WideKeyValueList& list, const ListKeys& keys) {
  auto count = Get(settings, keys.count);
  // With no count key the list was never saved to these settings, so it is emptied.
  if (!count) {
    list.Clear();
    return;
  }
  // A count that is not a number leaves the list's size as it was, and a negative count becomes 0.
  // An entry keeps its current key or value when the stored one is missing or is not text.
  if (auto n = AsNumber(*count)) list.SetCount(*n < 0 ? 0 : static_cast<std::size_t>(*n));
  for (std::size_t i = 0; i < list.count(); ++i) {
    orlix::WideKeyValue& e = list.At(i);
    if (auto key = Get(settings, Numbered(keys.key, i)))
      if (auto wide = AsWide(*key)) e.key = *wide;
    if (auto value = Get(settings, Numbered(keys.value, i)))
      if (auto wide = AsWide(*value)) e.value = *wide;
  }
}

// RestoreNonPSSettings reads these by paper-catalog slot, using kSlotKeys[i] for each i below
// paper_catalog_.size().
const char* const kSlotKeys[] = {"*VXPCMID", "*VXPCName", "*VXCoverSizePCMID", "*VXCoverSizePCName"};

}  // namespace

void PDEData::SaveNonPSSettings() {
  // With no watermark selected, the first-page flag is stored as 0.
  if (!print_settings_) return;
  KAVWatermark* selected = watermarks_.Selected();
  SetNumber(print_settings_, "WatermarkFirstPageInfo", selected && selected->first_page_only() ? 1 : 0);
  SetNumber(print_settings_, ".SelectedWatermarkKey", watermarks_.selected());
  SaveList(print_settings_, mixed_media_, kMixedMediaKeys);
  SaveList(print_settings_, pad_cover_, kPadCoverKeys);
  SaveList(print_settings_, cover_page_, kCoverPageKeys);
  SaveList(print_settings_, slip_sheet_, kSlipSheetKeys);
}

void PDEData::RestoreNonPSSettings() {
  if (!print_settings_) return;
  // Defaults to -1, meaning none. A stored index is kept only when it lies inside the queue's
  // watermark rows; for example, a stored 3 with 3 rows gives -1.
  int selected = -1;
  if (auto stored = Get(print_settings_, ".SelectedWatermarkKey")) {
    std::vector<std::string> rows;
    if (address_book_) address_book_->GetDataBlob(queue_name_, kWatermarkBlock, &rows);
    auto n = AsNumber(*stored);
    if (n && *n >= 0 && static_cast<std::size_t>(*n) < rows.size()) selected = static_cast<int>(*n);
  }
  // The selection has to be made before the first-page flag is applied, because that flag goes to
  // whichever watermark ends up selected.
  watermarks_.Select(selected);
  if (auto first = Get(print_settings_, "WatermarkFirstPageInfo")) {
    if (KAVWatermark* wm = watermarks_.Selected()) {
      auto n = AsNumber(*first);
      wm->SetFirstPageOnly(n && *n != 0 ? L"True" : L"False");
    }
  }
  for (std::size_t i = 0; i < paper_catalog_.size(); ++i) {
    // Each slot gets its stored string, or "-1" when the key is missing, is not text, or fails to
    // convert.
    std::wstring value = L"-1";
    if (auto stored = Get(print_settings_, kSlotKeys[i]))
      if (stored->AsString())
        if (auto wide = orlix::Utf8ToWide(*stored->AsString())) value = *wide;
    SetPaperCatalogValue(i, value);
  }
  RestoreList(print_settings_, mixed_media_, kMixedMediaKeys);
  RestoreList(print_settings_, pad_cover_, kPadCoverKeys);
  RestoreList(print_settings_, cover_page_, kCoverPageKeys);
  RestoreList(print_settings_, slip_sheet_, kSlipSheetKeys);
}

bool PDEData::SaveWatermarksToPreferences() {
  // Nothing is written when there is no queue name, no watermark or no address list. Each
  // description is cut to kBlockRowBytes.
  if (queue_name_.empty() || watermarks_.count() == 0 || !address_book_) return false;
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < watermarks_.count(); ++i)
    rows.push_back(CutUtf8(watermarks_.At(i)->description(), kBlockRowBytes));
  return address_book_->AddDataBlob(queue_name_, kWatermarkBlock, rows);
}

bool PDEData::GetWatermarksFromPreferences() {
  if (queue_name_.empty()) return false;
  std::vector<std::string> rows;
  if (address_book_) address_book_->GetDataBlob(queue_name_, kWatermarkBlock, &rows);
  // An empty block keeps the current watermarks. Otherwise the list is rebuilt from the rows and
  // the earlier selection index is applied again. Returns true whenever there is a queue name.
  if (!rows.empty()) {
    int selected = watermarks_.selected();
    watermarks_.Clear();
    for (const std::string& row : rows) watermarks_.Add(row.c_str());
    watermarks_.Select(selected);
  }
  return true;
}

bool PDEData::SetPPDShortcuts(const orlix::PPDTree& tree) {
  if (queue_name_.empty() || !address_book_) return false;
  std::vector<std::string> rows;
  for (const auto& s : tree.shortcuts) rows.push_back(CutUtf8(s.keyword, kBlockRowBytes));
  // The AddDataBlob result is ignored; the method returns whatever Save returns.
  address_book_->AddDataBlob(queue_name_, kShortcutBlock, rows);
  return address_book_->Save();
}

bool PDEData::GetPPDShortcuts(orlix::PPDTree& tree) {
  if (queue_name_.empty()) return false;
  std::vector<std::string> rows;
  if (address_book_) address_book_->GetDataBlob(queue_name_, kShortcutBlock, &rows);
  // With no stored rows, the tree's shortcuts stay as they are.
  if (rows.empty()) return true;
  tree.shortcuts.clear();
  PPDXControls* controls = model_ ? model_->GetControls() : nullptr;
  for (std::string row : rows) {
    // Each row is cut to kTreeKeywordBytes. It is kept only when it names a model control that may
    // be a shortcut and that dmtHides does not hide; any other row is dropped.
    if (row.size() > orlix::kTreeKeywordBytes) row.resize(orlix::kTreeKeywordBytes);
    PPDXControl* control = controls ? controls->Find(row.c_str(), true) : nullptr;
    if (control && MayBeShortcut(control) && !dmtHides(row.c_str()))
      tree.AddShortcut(row, control->DisplayName());
  }
  return true;
}
