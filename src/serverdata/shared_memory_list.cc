// Conversions between the shared settings block and key/value lists.
#include "serverdata/shared_memory_list.h"

#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>

#include "serverdata/sdm_status.h"
#include "serverdata/wide_text.h"

namespace orlix {
namespace {

// A UTF-8 byte order mark, which the shared block holds as the six-letter text below. Values
// leaving the block have the text turned into bytes, and values entering it have the bytes turned
// into text.
constexpr std::string_view kBomBytes = "\xEF\xBB\xBF";
constexpr std::string_view kBomText = "EFBBBF";

// Replaces every non-overlapping occurrence from left to right, resuming after each match; both
// callers pass non-empty constants.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(from, start)) != std::string_view::npos; start = at + from.size()) {
    out.append(text, start, at - start);
    out.append(to);
  }
  out.append(text, start);
  return out;
}

// A list record with `count` zeroed items from `handle`; null on failure.
SDMKeyValueList* NewList(SDMAllocHandle handle, std::size_t count) {
  // If the item allocation fails, the list record is released again, so a null return leaves
  // nothing allocated. A count of 0 allocates no items.
  auto* list = static_cast<SDMKeyValueList*>(SdmAllocate(handle, sizeof(SDMKeyValueList)));
  if (list == nullptr) return nullptr;
  if (count > 0) {
    list->items = static_cast<SDMKeyValue*>(SdmAllocate(handle, count * sizeof(SDMKeyValue)));
    if (list->items == nullptr) {
      SdmRelease(handle, list);
      return nullptr;
    }
  }
  list->count = count;
  return list;
}

// Decodes lossily, then AllocAndAssignValue stores the result in `target` from `handle`.
bool AssignUtf8(SDMAllocHandle handle, wchar_t** target, std::string_view text) {
  std::wstring wide = Utf8ToWideLossy(text);
  return AllocAndAssignValue(handle, target, wide.c_str());
}

// A null wide text reads as an empty string.
std::string Narrow(const wchar_t* text) { return text != nullptr ? WideToUtf8(text) : std::string(); }

// Index of the first entry of `block` whose key is `key`, or `count`.
std::size_t FindKey(const SharedMemoryList& block, std::size_t count, std::string_view key) {
  // Linear search; with duplicate keys the first one wins.
  for (std::size_t i = 0; i < count; ++i) {
    if (SharedField(block.keys[i], kSharedKeyBytes) == key) return i;
  }
  return count;
}

// The preset check: true when some entry of `block` has a value other than
// the same key's entry in the module's copy.
bool DiffersFromModuleCopy(const SharedMemoryList& block, std::size_t count, const SharedMemoryList& copy) {
  // The copy's own count bounds the search. A key missing from the copy is not a difference, so
  // only changed values of keys both blocks hold count.
  std::size_t copyCount = SharedFieldCount(copy.count, sizeof copy.count, kSharedMaxEntries);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t j = FindKey(copy, copyCount, SharedField(block.keys[i], kSharedKeyBytes));
    if (j == copyCount) continue;
    if (SharedField(block.values[i], kSharedValueBytes) != SharedField(copy.values[j], kSharedValueBytes)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::unique_ptr<SharedMemoryList> NewSharedMemoryList() {
  // Default-initialised: the allocation already gave zeros.
  return std::unique_ptr<SharedMemoryList>(new SharedMemoryList);
}

// Copies the prefix that Utf8PrefixLength measures against width - 1 bytes and zero-fills the
// rest, so the field keeps at least one terminating zero and no old bytes after the text. A zero
// width writes nothing.
void SetSharedField(char* field, std::size_t width, std::string_view text) {
  if (field == nullptr || width == 0) return;
  std::size_t length = Utf8PrefixLength(text, width - 1);
  std::memcpy(field, text.data(), length);
  std::memset(field + length, 0, width - length);
}

std::string_view SharedField(const char* field, std::size_t width) {
  if (field == nullptr) return {};
  // With no zero in the field the whole width is the text, so reading never runs past the field.
  const void* end = std::memchr(field, '\0', width);
  return std::string_view(field, end != nullptr ? static_cast<const char*>(end) - field : width);
}

SharedMemoryExchange& SharedExchange() {
  // One exchange per process, made on first use and shared by every conversion below.
  static SharedMemoryExchange exchange;
  return exchange;
}

void ResetSharedMemoryExchange() {
  SharedMemoryExchange& e = SharedExchange();
  e.fromModule.reset();
  e.settingsReceived = false;
  e.serverPresetReceived = false;
}

}  // namespace orlix

// Leading digits are read and any text after them is ignored, so "12ab" is 12. No digits, a sign,
// a leading blank or an overflow give 0. The result is clamped to `limit`.
std::size_t SharedFieldCount(const char* field, std::size_t width, std::size_t limit) {
  std::string_view text = orlix::SharedField(field, width);
  std::size_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  if (error != std::errc()) return 0;
  return value < limit ? value : limit;
}

int Create_SDMList_From_SharedMemoryList(SDMKeyValueList** out, SharedMemoryList* block) {
  using namespace orlix;
  if (out == nullptr || block == nullptr) return kSDMNullArgument;
  *out = nullptr;
  std::size_t count = SharedFieldCount(block->count, sizeof block->count, kSharedMaxEntries);

  SharedMemoryExchange& exchange = SharedExchange();
  std::size_t presetEntry = count;
  // The preset check runs only after a settings block with a non-empty PresetName has gone to the
  // module, which leaves a copy. If any value then differs from that copy, the PresetName value is
  // cleared in the block before the list is built, so the list no longer names the preset.
  if (exchange.settingsReceived && exchange.serverPresetReceived && exchange.fromModule != nullptr) {
    presetEntry = FindKey(*block, count, "PresetName");
    if (presetEntry < count && DiffersFromModuleCopy(*block, count, *exchange.fromModule)) {
      SetSharedField(block->values[presetEntry], kSharedValueBytes, "");
    }
  }
  // Both flags are cleared on every call, so a copy is compared against at most once.
  exchange.settingsReceived = false;
  exchange.serverPresetReceived = false;

  SDMAllocHandle heap = HeapSdmAllocator();
  SDMKeyValueList* list = NewList(heap, count);
  if (list == nullptr) return kSDMFailure;
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view value = SharedField(block->values[i], kSharedValueBytes);
    // For a value that starts with the BOM text, every occurrence is turned into BOM bytes,
    // written back into the block as well as into the list.
    if (value.starts_with(kBomText)) {
      SetSharedField(block->values[i], kSharedValueBytes, ReplaceAll(value, kBomText, kBomBytes));
      value = SharedField(block->values[i], kSharedValueBytes);
    }
    if (!AssignUtf8(heap, &list->items[i].key, SharedField(block->keys[i], kSharedKeyBytes)) ||
        !AssignUtf8(heap, &list->items[i].value, value)) {
      // On failure the partly filled list is freed and *out stays null.
      FreeSDMKeyValueList(heap, list);
      return kSDMFailure;
    }
  }
  *out = list;
  return kSDMSuccess;
}

bool Create_SharedMemoryList_From_SDMList(SharedMemoryList* block, const SDMKeyValueList* list) {
  using namespace orlix;
  if (block == nullptr || list == nullptr || (list->count > 0 && list->items == nullptr)) return false;
  SharedMemoryExchange& exchange = SharedExchange();
  // At most kSharedMaxEntries entries are stored. Entries past `stored` keep whatever they held
  // and are bounded off by the count written below.
  std::size_t stored = list->count < kSharedMaxEntries ? list->count : kSharedMaxEntries;
  for (std::size_t i = 0; i < stored; ++i) {
    std::string key = Narrow(list->items[i].key);
    std::string value = Narrow(list->items[i].value);
    // For a value starting with a BOM, every BOM is replaced by its text form.
    if (std::string_view(value).starts_with(kBomBytes)) value = ReplaceAll(value, kBomBytes, kBomText);
    SetSharedField(block->keys[i], kSharedKeyBytes, key);
    SetSharedField(block->values[i], kSharedValueBytes, value);
    // Marks that the module sent a preset, one half of the condition for the check in
    // Create_SDMList_From_SharedMemoryList.
    if (key == "PresetName" && !value.empty()) exchange.serverPresetReceived = true;
  }
  SetSharedField(block->count, sizeof block->count, std::to_string(stored));
  // A non-zero reset flag is set back to "0", together with the extra count.
  if (SharedFieldCount(block->resetFlag, sizeof block->resetFlag, SIZE_MAX) != 0) {
    SetSharedField(block->resetFlag, sizeof block->resetFlag, "0");
    SetSharedField(block->extraCount, sizeof block->extraCount, "0");
  }
  if (exchange.fromModule == nullptr) exchange.fromModule = NewSharedMemoryList();
  // The module's copy is only ever read up to its count: the entries in
  // use and the fields after them. Copying all 2.3 MB touched every page of
  // both blocks, the largest cost of making a panel.
  SharedMemoryList& copy = *exchange.fromModule;
  std::memcpy(copy.keys, block->keys, stored * sizeof block->keys[0]);
  std::memcpy(copy.values, block->values, stored * sizeof block->values[0]);
  // Everything from `count` to the end of the block is copied whole, so the entry arrays must stay
  // before `count` in the layout.
  constexpr std::size_t kFieldsAfterEntries = offsetof(SharedMemoryList, count);
  std::memcpy(reinterpret_cast<char*>(&copy) + kFieldsAfterEntries,
              reinterpret_cast<const char*>(block) + kFieldsAfterEntries,
              sizeof(SharedMemoryList) - kFieldsAfterEntries);
  // Arms the preset check for the next conversion back to a list.
  exchange.settingsReceived = true;
  return true;
}

int Create_SDMWatermarkList_From_SharedMemoryList(SDMKeyValueList** out, const SharedMemoryList* block) {
  using namespace orlix;
  if (out == nullptr || block == nullptr) return kSDMNullArgument;
  *out = nullptr;
  // Keys come from the watermark ids and values from the names, with the count clamped to
  // kSharedMaxWatermarks.
  std::size_t count = SharedFieldCount(block->watermarkCount, sizeof block->watermarkCount, kSharedMaxWatermarks);
  SDMAllocHandle heap = HeapSdmAllocator();
  SDMKeyValueList* list = NewList(heap, count);
  if (list == nullptr) return kSDMFailure;
  for (std::size_t i = 0; i < count; ++i) {
    if (!AssignUtf8(heap, &list->items[i].key, SharedField(block->watermarkIds[i], sizeof block->watermarkIds[i])) ||
        !AssignUtf8(heap, &list->items[i].value,
                    SharedField(block->watermarkNames[i], kSharedWatermarkNameBytes))) {
      FreeSDMKeyValueList(heap, list);
      return kSDMFailure;
    }
  }
  *out = list;
  return kSDMSuccess;
}

bool Create_SharedMemoryWatermarkList_From_SDMList(SharedMemoryList* block, const SDMKeyValueList* list) {
  using namespace orlix;
  if (block == nullptr || list == nullptr || (list->count > 0 && list->items == nullptr)) return false;
  // Only the count and the names are written. The ids keep their previous contents, and the list's
  // keys are not used.
  std::size_t stored = list->count < kSharedMaxWatermarks ? list->count : kSharedMaxWatermarks;
  SetSharedField(block->watermarkCount, sizeof block->watermarkCount, std::to_string(stored));
  for (std::size_t i = 0; i < stored; ++i) {
    SetSharedField(block->watermarkNames[i], kSharedWatermarkNameBytes, Narrow(list->items[i].value));
  }
  return true;
}
