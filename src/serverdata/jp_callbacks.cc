// The callbacks the JP module calls while its window is open.
#include "serverdata/jp_callbacks.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "serverdata/jp_conversation.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/sdm_key_value_lines.h"
#include "serverdata/section_chunks.h"
#include "serverdata/server_data_texts.h"
#include "serverdata/shared_memory_list.h"
#include "serverdata/wide_text.h"

namespace orlix {
namespace {

// The module's allocator behind a callback's allocation handle.
int ModuleAllocate(void* handle, void** block, std::size_t bytes) {
  // Returns -1 when the handle, the module or its allocMemory is missing, so allocation fails
  // instead of falling back to another heap.
  const JPModuleEntryPoints* module = ActiveJPModule();
  if (handle == nullptr || module == nullptr || module->allocMemory == nullptr) return -1;
  return module->allocMemory(handle, block, bytes);
}

void ModuleRelease(void*, void** block) {
  const JPModuleEntryPoints* module = ActiveJPModule();
  // module->free takes the address of the pointer; *block is set to null afterwards even when
  // nothing was freed.
  if (module != nullptr && module->free != nullptr && *block != nullptr) module->free(block);
  *block = nullptr;
}

// Every block a Sdm helper makes through this comes from the module's heap, which the module frees
// itself.
SdmAllocator ModuleAllocator(void* handle) { return SdmAllocator{ModuleAllocate, ModuleRelease, handle}; }

// Section `key` of the panel's bidi data copy as wide text; nullopt when
// there is no panel, no text or no such section.
std::optional<std::wstring> ReadBidiSection(const char* key) {
  std::string text = CurrentBidiDataCopy();
  // An empty copy is read as no data at all.
  if (text.empty()) return std::nullopt;
  SectionReadResult read = ReadSectionFromText(text, key);
  // Only missing and out-of-memory give nullopt; a section that is present but empty becomes an
  // empty wstring, which some callers reject separately.
  if (read.outcome == SectionReadResult::Outcome::kMissing ||
      read.outcome == SectionReadResult::Outcome::kOutOfMemory) {
    return std::nullopt;
  }
  return SectionBytesToWide(read.bytes);
}

bool BidiFieldIsOne() {
  SharedMemoryList* block = CurrentSharedMemoryList();
  if (block == nullptr) return false;
  std::string_view field = SharedField(block->bidi, sizeof block->bidi);
  char* end = nullptr;
  // strtol needs NUL-terminated text, so the field is copied; "1" and "01" give true, an empty
  // field leaves end at the start and gives false.
  std::string copy(field);
  long value = std::strtol(copy.c_str(), &end, 10);
  return end != copy.c_str() && value == 1;
}

// A list of `pairs` through `allocator`; null on failure.
SDMKeyValueList* BuildList(const SdmAllocator& allocator, const WidePairs& pairs) {
  // The header comes first, then an array for every pair; a failed key or value copy hands the
  // whole list to FreeSDMKeyValueList and returns null.
  auto* list = static_cast<SDMKeyValueList*>(SdmAllocate(&allocator, sizeof(SDMKeyValueList)));
  if (list == nullptr) return nullptr;
  if (!pairs.empty()) {
    list->items = static_cast<SDMKeyValue*>(SdmAllocate(&allocator, pairs.size() * sizeof(SDMKeyValue)));
    if (list->items == nullptr) {
      SdmRelease(&allocator, list);
      return nullptr;
    }
  }
  list->count = pairs.size();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (!AllocAndAssignValue(&allocator, &list->items[i].key, pairs[i].first.c_str()) ||
        !AllocAndAssignValue(&allocator, &list->items[i].value, pairs[i].second.c_str())) {
      FreeSDMKeyValueList(&allocator, list);
      return nullptr;
    }
  }
  return list;
}

// The whole-text callbacks: copy of `text` through the module.
int HandOverText(void* handle, const std::wstring& text, wchar_t** out) {
  // kSDMNullArgument for a null out; otherwise a module-allocated copy of the text.
  if (out == nullptr) return kSDMNullArgument;
  SdmAllocator allocator = ModuleAllocator(handle);
  return AllocAndAssignValue(&allocator, out, text.c_str()) ? kSDMSuccess : kSDMFailure;
}

// A block of `bytes` from the plug-in's own allocator holding `text`
// (cut to fit).
wchar_t* HeapText(const std::wstring& text, std::size_t bytes) {
  // calloc zeroes the block, so the terminator is already in place; with a 4-byte wchar_t an
  // 8192-byte block holds 2047 characters plus the terminator, and longer text is cut. The block
  // is from the C heap and pairs with std::free.
  auto* block = static_cast<wchar_t*>(std::calloc(1, bytes));
  if (block == nullptr) return nullptr;
  std::size_t chars = std::min(text.size(), bytes / sizeof(wchar_t) - 1);
  std::wmemcpy(block, text.data(), chars);
  return block;
}

// Lines "key=value" to a list through the module, as the key/value line
// reader builds it.
SDMKeyValueList* LinesToList(void* handle, const std::vector<std::wstring>& lines) {
  // The pointers borrow the lines' buffers, so lines must outlive the call.
  std::vector<const wchar_t*> pointers;
  for (const std::wstring& l : lines) pointers.push_back(l.c_str());
  SdmAllocator allocator = ModuleAllocator(handle);
  SDMKeyValueList* list = nullptr;
  if (SDMAllocKeyValueListFromKeyValueSetWChar(pointers.data(), &allocator, pointers.size(), &list) != kSDMSuccess) {
    return nullptr;
  }
  return list;
}

// The pairs of a count-headed section as a new list in *out.
int CountedSectionToList(void* handle, const char* key, SDMKeyValueList** out) {
  std::optional<std::wstring> text = ReadBidiSection(key);
  // On a read or parse failure *out is left as it was; callers start it at null.
  if (!text) return kSDMFailure;
  std::optional<WidePairs> pairs = ParseCountedPairs(*text);
  if (!pairs) return kSDMFailure;
  SdmAllocator allocator = ModuleAllocator(handle);
  *out = BuildList(allocator, *pairs);
  return *out != nullptr ? kSDMSuccess : kSDMFailure;
}

// UTF-8 `text` for a double-quoted XML attribute: a quote or an ampersand
// in a folder's name or a value must not end the attribute.
std::string Escaped(std::string_view text) { return WideToUtf8(XmlAttributeValue(Utf8ToWideLossy(text))); }

}  // namespace

void BuildJPFunctionTable(void* table[kJPFunctionTableSlots], bool bidi) {
  // Every slot is nulled first, so callbacks not set for the chosen mode stay null.
  for (int i = 0; i < kJPFunctionTableSlots; ++i) table[i] = nullptr;
  // Casting each function to void* lets callbacks of different signatures share one array.
  auto put = [&](int slot, auto function) { table[slot] = reinterpret_cast<void*>(function); };
  // The version and mode slots hold numbers cast to pointers, not functions; the mode slot is 1
  // for bidi and 0 otherwise.
  table[kSlotVersion] = reinterpret_cast<void*>(kJPFunctionTableVersion);
  table[kSlotBidiMode] = reinterpret_cast<void*>(static_cast<std::intptr_t>(bidi ? 1 : 0));
  if (bidi) {
    put(kSlotGetServerData, &sdmFuncPtrGetServerData);
    put(kSlotGetPPDDefaults, &sdmGetPPDDefaults);
    put(kSlotGetPreviewPagesCount, &sdmGetPreviewPagesCount);
    put(kSlotFree, &sdmFuncPtrFree);
    put(kSlotGetTrayInfo, &sdmFuncPtrGetTrayInfo);
    put(kSlotGetTonerInfo, &sdmFuncPtrGetTonerInfo);
    put(kSlotUpdateTrellisMasters, &sdmFuncPtrUpdateTrellisMasters);
    put(kSlotUpdateChromataOptions, &sdmUpdateChromataOptions);
    put(kSlotGetCalibration, &sdmFuncPtrGetCalibration);
    put(kSlotGetServerValueFromDict, &sdmFuncPtrGetServerValueFromDict);
    put(kSlotGetServerPresetNamesList, &sdmFuncPtrGetServerPresetNamesList);
    put(kSlotGetServerPresetDataByName, &sdmFuncPtrGetServerPresetDataByName);
    put(kSlotGetCalibrationEx, &sdmFuncPtrGetCalibrationEx);
    put(kSlotGetLoclHelpStrings, &sdmFuncPtrGetLoclHelpStrings);
    put(kSlotGetAllDeviceLinkProfiles, &sdmFuncPtrGetAllDeviceLinkProfiles);
  } else {
    put(kSlotGetServerData, &sdmFuncPtrGetServerDataNonBidi);
    put(kSlotUpdateOutsidePPDOptions, &pUpdateOutsidePPDOptions);
    put(kSlotGetFontList, &pGetFontList);
    put(kSlotGetFonts, &pGetFonts);
    put(kSlotGetDeviceLinkProfile, &pGetDeviceLinkProfile);
    put(kSlotGetServerFeatureValue, &pGetServerFeatureValue);
    put(kSlotGetPreviewPageThumbnailPNG, &pGetPreviewPageThumbnailPNG);
    put(kSlotGetPreviewPagesCount, &pGetPreviewPagesCount);
    put(kSlotPerformJobAction, &pPerformJobAction);
    put(kSlotFree, &sdmFuncPtrFreeNonBidi);
    put(kSlotUpdateChromataOptions, &pUpdateChromataOptions);
    put(kSlotGetCalibration, &pGetCalibration);
    put(kSlotGetCalibrationEx, &pGetCalibrationEx);
    put(kSlotGetNonOrlixCalibrationInfo, &pGetNonOrlixCalibrationInfo);
  }
  // These five slots are set in both modes.
  put(kSlotGetDriverVersion, &sdmFuncPtrGetDriverVersion);
  put(kSlotGetServerInfoAll, &sdmFuncPtrGetServerInfoAll);
  put(kSlotGetServerFeaturesAll, &sdmFuncPtrGetServerFeaturesAll);
  put(kSlotGetHoldQueueAttributes, &sdmFuncPtrGetHoldQueueAttributes);
  put(kSlotGetColorKeysFactoryDefaultValues, &sdmFuncPtrGetColorKeysFactoryDefaultValues);
}

}  // namespace orlix

using namespace orlix;

// The non-bidi stubs report success without writing any output; pGetDeviceLinkProfile is the only
// one that fails.
int pUpdateOutsidePPDOptions(void*, const wchar_t*, std::int32_t, wchar_t**) { return kSDMSuccess; }
int pGetFontList(void*, std::int32_t) { return kSDMSuccess; }
int pGetFonts(void*, SDMFontInfoArray**) { return kSDMSuccess; }
int pGetDeviceLinkProfile(void*, std::int32_t, const SDMKeyValue*, const SDMKeyValue*, wchar_t**) {
  return kSDMFailure;
}
int pGetServerFeatureValue(void*, const wchar_t*, wchar_t**) { return kSDMSuccess; }
int pGetPreviewPageThumbnailPNG(void*, std::int32_t, std::int32_t, wchar_t**, std::int32_t*) { return kSDMSuccess; }
int pGetPreviewPagesCount(void*, std::int32_t, std::int32_t*) { return kSDMSuccess; }
int pPerformJobAction(void*, std::int32_t, std::int32_t, std::int32_t) { return kSDMSuccess; }
int pUpdateChromataOptions(void*, std::int32_t, wchar_t**) { return kSDMSuccess; }
int pGetCalibration(void*, const wchar_t*, wchar_t**, wchar_t**) { return kSDMSuccess; }
int pGetCalibrationEx(void*, const wchar_t*, std::int32_t, wchar_t***, wchar_t***, std::int32_t**, std::int32_t*) {
  return kSDMSuccess;
}
int pGetNonOrlixCalibrationInfo(void*, wchar_t**) { return kSDMSuccess; }

// These bidi slots fail, except GetCalibrationEx, which succeeds without writing outputs.
int sdmGetPreviewPagesCount(void*, std::int32_t, std::int32_t*) { return kSDMFailure; }
int sdmFuncPtrGetCalibration(void*, const wchar_t*, wchar_t**, wchar_t**) { return kSDMFailure; }
int sdmFuncPtrUpdateTrellisMasters(void*) { return kSDMFailure; }
int sdmFuncPtrGetCalibrationEx(void*, const wchar_t*, std::int32_t, wchar_t***, wchar_t***, std::int32_t**,
                               std::int32_t*) {
  return kSDMSuccess;
}

int sdmFuncPtrFree(void** block) {
  // A null pointer or pointee gives kSDMNullArgument; otherwise the module frees the block and
  // *block is nulled, matching blocks made through ModuleAllocator.
  if (block == nullptr || *block == nullptr) return kSDMNullArgument;
  const JPModuleEntryPoints* module = ActiveJPModule();
  if (module != nullptr && module->free != nullptr) module->free(block);
  *block = nullptr;
  return kSDMSuccess;
}

int sdmFuncPtrFreeNonBidi(void** block) {
  // Frees with std::free, pairing with HeapText blocks; a null pointer fails and *block is not
  // reset.
  if (block == nullptr || *block == nullptr) return kSDMFailure;
  std::free(*block);
  return kSDMSuccess;
}

int sdmFuncPtrGetServerData(void* handle, wchar_t** text) {
  if (text == nullptr) return kSDMNullArgument;
  std::optional<std::wstring> section = ReadBidiSection("BidiData");
  // An empty BidiData section fails rather than handing over empty text.
  if (!section || section->empty()) return kSDMFailure;
  // The section names the PPD copy of whichever panel asked for the fetch
  // (another process's, or one removed since); the module reads this
  // panel's own copy, which lives as long as the window.
  SharedMemoryList* block = CurrentSharedMemoryList();
  const std::string_view ours =
      block != nullptr ? SharedField(block->ppdLocation, sizeof block->ppdLocation) : std::string_view();
  // The section is left unchanged when this panel has no PPD path of its own.
  if (!ours.empty()) *section = WithPPDLocation(*section, Utf8ToWideLossy(std::string(ours)));
  return HandOverText(handle, *section, text);
}

int sdmFuncPtrGetServerDataNonBidi(void*, wchar_t** text) {
  if (text == nullptr) return kSDMNullArgument;
  SharedMemoryList* block = CurrentSharedMemoryList();
  // Each piece of the XML below is built from the shared block; with no block, ppdLocation0 is
  // empty and the options list is empty.
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF8\"?>\n<SMDData>\n <Configuration locale=\"";
  doc += gServerLanguage;
  doc += "\" encoding=\"UTF8\" ppdLocation0=\"";
  if (block != nullptr)
    doc += Escaped(SharedField(block->ppdLocation, sizeof block->ppdLocation));
  doc += "\" ControlScope=\"Driver\"  /> \n <Device deviceName=\"\" deviceID=\"0\"> \n  <InstallableOptions>";
  if (block != nullptr) {
    std::size_t count = SharedFieldCount(block->count, sizeof block->count, kSharedMaxEntries);
    std::string_view indices = SharedField(block->installedOptions, sizeof block->installedOptions);
    std::size_t start = 0;
    // With a count of 3, "0,2,x,,9" emits entries 0 and 2; "x" fails the end check, "" is empty
    // and 9 is out of range.
    while (start < indices.size()) {
      std::size_t comma = indices.find(',', start);
      if (comma == std::string_view::npos) comma = indices.size();
      std::string piece(indices.substr(start, comma - start));
      start = comma + 1;
      char* end = nullptr;
      unsigned long index = std::strtoul(piece.c_str(), &end, 10);
      if (piece.empty() || *end != '\0' || index >= count) continue;  // a stale index names no entry
      doc += "\n   <InstalledOptions key=\"";
      doc += Escaped(SharedField(block->keys[index], kSharedKeyBytes));
      doc += "\" value=\"";
      doc += Escaped(SharedField(block->values[index], kSharedValueBytes));
      doc += "\"/>";
    }
  }
  doc += "\n  </InstallableOptions>\n </Device> \n</SMDData>";
  // UTF-8 never decodes to more characters than bytes, so a 2047-byte limit keeps the wide text
  // within what the 8192-byte block holds.
  doc.resize(Utf8PrefixLength(doc, 2047));
  *text = HeapText(Utf8ToWideLossy(doc), 8192);
  return *text != nullptr ? kSDMSuccess : kSDMFailure;
}

// Fills the caller's list in place: each of the first count items with a key takes, from the first
// pair with an equal key, a module-allocated copy of its value.
int sdmGetPPDDefaults(void* handle, std::int32_t count, SDMKeyValueList* list) {
  if (list == nullptr) return kSDMNullArgument;
  std::optional<std::wstring> text = ReadBidiSection("PpdDefaults");
  if (!text) return kSDMFailure;
  std::optional<WidePairs> pairs = ParseCountedPairs(*text);
  if (!pairs) return kSDMFailure;
  SdmAllocator allocator = ModuleAllocator(handle);
  // A negative count or a null items array updates nothing; a count above list->count is cut to
  // it.
  std::uint64_t items = count < 0 ? 0 : std::min<std::uint64_t>(static_cast<std::uint64_t>(count), list->count);
  if (list->items == nullptr) items = 0;
  for (std::uint64_t i = 0; i < items; ++i) {
    SDMKeyValue& item = list->items[i];
    // Items whose key is absent from the section keep their current value.
    if (item.key == nullptr) continue;
    for (const auto& [key, value] : *pairs) {
      if (key != item.key) continue;
      // The module keeps ownership of the value it had put there.
      wchar_t* copy = nullptr;
      // A failed copy returns at once, leaving the items before it already updated.
      if (!AllocAndAssignValue(&allocator, &copy, value.c_str())) return kSDMFailure;
      item.value = copy;
      break;
    }
  }
  return kSDMSuccess;
}

// Each tray record's eight texts are copied through the module; release frees what was built so
// far and reports failure.
int sdmFuncPtrGetTrayInfo(void* handle, std::int32_t, SDMTrayInfoArray** trays) {
  if (trays == nullptr) return kSDMNullArgument;
  std::optional<std::wstring> text = ReadBidiSection("TrayInfo");
  if (!text) return kSDMFailure;
  std::optional<std::vector<TrayRecord>> parsed = ParseTrayText(*text);
  if (!parsed) return kSDMFailure;
  SdmAllocator allocator = ModuleAllocator(handle);
  auto* array = static_cast<SDMTrayInfoArray*>(SdmAllocate(&allocator, sizeof(SDMTrayInfoArray)));
  if (array == nullptr) return kSDMFailure;
  auto release = [&] {
    for (std::int32_t i = 0; i < array->count; ++i) {
      for (wchar_t*& t : array->items[i].text) SdmRelease(&allocator, t);
    }
    SdmRelease(&allocator, array->items);
    SdmRelease(&allocator, array);
    return kSDMFailure;
  };
  if (!parsed->empty()) {
    array->items = static_cast<SDMTrayInfo*>(SdmAllocate(&allocator, parsed->size() * sizeof(SDMTrayInfo)));
    if (array->items == nullptr) return release();
  }
  for (const TrayRecord& record : *parsed) {
    // count is advanced before the tray is filled, so release also covers the tray whose copy
    // failed.
    SDMTrayInfo& tray = array->items[array->count++];
    for (std::size_t k = 0; k < 8; ++k) {
      if (!AllocAndAssignValue(&allocator, &tray.text[k], record.text[k].c_str())) return release();
    }
    tray.integer1 = record.integer1;
    tray.integer2 = record.integer2;
  }
  *trays = array;
  return kSDMSuccess;
}

// The name is required; text is copied only when the record has one.
int sdmFuncPtrGetTonerInfo(void* handle, std::int32_t, SDMTonerInfoArray** toners) {
  if (toners == nullptr) return kSDMNullArgument;
  std::optional<std::wstring> text = ReadBidiSection("TonerInfo");
  if (!text) return kSDMFailure;
  std::optional<std::vector<TonerRecord>> parsed = ParseTonerText(*text);
  if (!parsed) return kSDMFailure;
  SdmAllocator allocator = ModuleAllocator(handle);
  auto* array = static_cast<SDMTonerInfoArray*>(SdmAllocate(&allocator, sizeof(SDMTonerInfoArray)));
  if (array == nullptr) return kSDMFailure;
  auto release = [&] {
    for (std::int32_t i = 0; i < array->count; ++i) {
      SdmRelease(&allocator, array->items[i].name);
      SdmRelease(&allocator, array->items[i].text);
    }
    SdmRelease(&allocator, array->items);
    SdmRelease(&allocator, array);
    return kSDMFailure;
  };
  if (!parsed->empty()) {
    array->items = static_cast<SDMTonerInfo*>(SdmAllocate(&allocator, parsed->size() * sizeof(SDMTonerInfo)));
    if (array->items == nullptr) return release();
  }
  for (const TonerRecord& record : *parsed) {
    SDMTonerInfo& toner = array->items[array->count++];
    if (!AllocAndAssignValue(&allocator, &toner.name, record.name.c_str())) return release();
    if (record.text && !AllocAndAssignValue(&allocator, &toner.text, record.text->c_str())) return release();
    toner.integer1 = record.integer1;
    toner.integer2 = record.integer2;
    toner.integer3 = record.integer3;
    toner.integer4 = record.integer4;
    toner.integer5 = record.integer5;
  }
  *toners = array;
  return kSDMSuccess;
}

int sdmUpdateChromataOptions(void* handle, std::int32_t, wchar_t** text) {
  if (text == nullptr) return kSDMNullArgument;
  // An incoming text is dropped: the section is the only source.
  std::optional<std::wstring> section = ReadBidiSection("Chromata");
  // An empty Chromata section fails rather than handing over empty text.
  if (!section || section->empty()) return kSDMFailure;
  return HandOverText(handle, *section, text);
}

int sdmFuncPtrGetServerValueFromDict(void* handle, std::int32_t, wchar_t** value, const wchar_t* key) {
  if (value == nullptr || key == nullptr) return kSDMFailure;
  std::wstring_view wanted(key);
  std::optional<std::wstring> found;
  // Two keys are read from sections of their own; any other key is looked up in ServerValFrmDict.
  if (wanted == L"SPD_MAPPING_ENABLE") {
    found = ReadBidiSection("ServerValFrmDictspdmapen");
  } else if (wanted == L"TL1_NO_RECORD") {
    found = ReadBidiSection("ServerValFrmDicttlnorec");
  } else if (std::optional<std::wstring> dict = ReadBidiSection("ServerValFrmDict")) {
    found = LookupServerValue(*dict, wanted);
  }
  if (!found || found->empty()) return kSDMFailure;
  // With a 4-byte wchar_t, at most 31 characters of the value are copied into this 128-byte block.
  constexpr std::size_t kValueBlockBytes = 128;
  SdmAllocator allocator = ModuleAllocator(handle);
  auto* block = static_cast<wchar_t*>(SdmAllocate(&allocator, kValueBlockBytes));
  if (block == nullptr) return kSDMFailure;
  std::size_t chars = std::min(found->size(), kValueBlockBytes / sizeof(wchar_t) - 1);
  std::wmemcpy(block, found->data(), chars);
  *value = block;
  return kSDMSuccess;
}

int sdmFuncPtrGetDriverVersion(void*, std::int32_t which, wchar_t** version) {
  if (version == nullptr) return kSDMNullArgument;
  SharedMemoryList* block = CurrentSharedMemoryList();
  std::string_view text;
  // which 1 gives the plugin version and 0 the PPD version; any other value gives empty text.
  if (block != nullptr && which == 1) text = SharedField(block->pluginVersion, sizeof block->pluginVersion);
  if (block != nullptr && which == 0) text = SharedField(block->ppdVersion, sizeof block->ppdVersion);
  std::wstring wide = Utf8ToWideLossy(text).substr(0, 2047);
  *version = HeapText(wide, 8192);
  // Reports success even when HeapText fails and *version is null.
  return kSDMSuccess;
}

int sdmFuncPtrGetServerPresetNamesList(void*, wchar_t*** names, std::int32_t* count, std::int32_t) {
  if (names == nullptr || count == nullptr) return kSDMNullArgument;
  std::optional<std::wstring> text = ReadBidiSection("PresetsList");
  if (!text) return kSDMFailure;
  std::optional<std::vector<std::wstring>> parsed = ParseCountedStrings(*text, 1023, false);
  if (!parsed) return kSDMFailure;
  // One extra slot past the names stays null from calloc and ends the array; the array and each
  // name come from the C heap.
  auto* array = static_cast<wchar_t**>(std::calloc(parsed->size() + 1, sizeof(wchar_t*)));
  if (array == nullptr) return kSDMFailure;
  for (std::size_t i = 0; i < parsed->size(); ++i) {
    // Sized for the characters plus a terminator, so each name is copied whole.
    array[i] = HeapText((*parsed)[i], ((*parsed)[i].size() + 1) * sizeof(wchar_t));
    if (array[i] == nullptr) {
      for (std::size_t k = 0; k < i; ++k) std::free(array[k]);
      std::free(array);
      return kSDMFailure;
    }
  }
  *names = array;
  *count = static_cast<std::int32_t>(parsed->size());
  return kSDMSuccess;
}

// Each of the three groups is built only when it was found for the name and the caller gave a
// place for it; outputs for other groups are untouched.
int sdmFuncPtrGetServerPresetDataByName(void* handle, const wchar_t* name, SDMKeyValueList** jp,
                                        SDMKeyValueList** impose, SDMKeyValueList** preset) {
  if (name == nullptr) return kSDMFailure;
  std::optional<std::wstring> text = ReadBidiSection("PresetsData");
  if (!text) return kSDMFailure;
  PresetGroups groups = ParsePresetData(*text, name);
  bool built = false;
  const struct {
    const std::optional<std::vector<std::wstring>>* lines;
    SDMKeyValueList** out;
  } kinds[] = {{&groups.jp, jp}, {&groups.impose, impose}, {&groups.preset, preset}};
  for (const auto& kind : kinds) {
    if (!*kind.lines || kind.out == nullptr) continue;
    *kind.out = LinesToList(handle, **kind.lines);
    built = built || *kind.out != nullptr;
  }
  // Success when at least one list was built.
  return built ? kSDMSuccess : kSDMFailure;
}

int sdmFuncPtrGetLoclHelpStrings(void* handle, std::int32_t, wchar_t**, wchar_t**, wchar_t*** strings,
                                 std::int32_t* count) {
  if (strings == nullptr || count == nullptr) return kSDMNullArgument;
  std::optional<std::wstring> text = ReadBidiSection("CDIHelpStrings");
  if (!text) return kSDMFailure;
  std::optional<std::vector<std::wstring>> parsed = ParseCountedStrings(*text, 2047, true);
  if (!parsed) return kSDMFailure;
  SdmAllocator allocator = ModuleAllocator(handle);
  // One slot more than the strings; count reports only the strings.
  auto* array = static_cast<wchar_t**>(SdmAllocate(&allocator, (parsed->size() + 1) * sizeof(wchar_t*)));
  if (array == nullptr) return kSDMFailure;
  for (std::size_t i = 0; i < parsed->size(); ++i) {
    if (!AllocAndAssignValue(&allocator, &array[i], (*parsed)[i].c_str())) {
      for (std::size_t k = 0; k < i; ++k) SdmRelease(&allocator, array[k]);
      SdmRelease(&allocator, array);
      return kSDMFailure;
    }
  }
  *strings = array;
  *count = static_cast<std::int32_t>(parsed->size());
  return kSDMSuccess;
}

int sdmFuncPtrGetAllDeviceLinkProfiles(void* handle, std::int32_t, SDMKeyValueList** list) {
  if (list == nullptr) return kSDMNullArgument;
  std::optional<std::wstring> text = ReadBidiSection("DeviceLinkProfilesList");
  if (!text) return kSDMFailure;
  std::optional<std::vector<std::wstring>> lines = ParseCountedLines(*text);
  if (!lines) return kSDMFailure;
  *list = LinesToList(handle, *lines);
  return *list != nullptr ? kSDMSuccess : kSDMFailure;
}

namespace {

// The parse function returns pairs directly, so an unparsable section yields an empty list, which
// still succeeds if allocation works.
int FactsToList(void* handle, const char* key, WidePairs (*parse)(std::wstring_view), SDMKeyValueList** list) {
  if (list == nullptr) return kSDMNullArgument;
  std::optional<std::wstring> text = ReadBidiSection(key);
  if (!text) return kSDMFailure;
  SdmAllocator allocator = ModuleAllocator(handle);
  *list = BuildList(allocator, parse(*text));
  return *list != nullptr ? kSDMSuccess : kSDMFailure;
}

}  // namespace

int sdmFuncPtrGetServerInfoAll(void* handle, SDMKeyValueList** list) {
  return FactsToList(handle, "ServerInfo", ParseServerFacts, list);
}

int sdmFuncPtrGetServerFeaturesAll(void* handle, SDMKeyValueList** list) {
  return FactsToList(handle, "ServerFeatureSupport", ParseServerFeatures, list);
}

int sdmFuncPtrGetHoldQueueAttributes(void* handle, SDMKeyValueList** properties, SDMKeyValueList** locked) {
  // When the panel's bidi field is not 1, success is returned with both outputs untouched.
  if (!BidiFieldIsOne()) return kSDMSuccess;
  if (properties == nullptr || locked == nullptr) return kSDMNullArgument;
  SdmAllocator allocator = ModuleAllocator(handle);
  SDMKeyValueList* first = nullptr;
  SDMKeyValueList* second = nullptr;
  // Both sections are read whatever the first outcome; if either fails, both lists are freed and
  // both outputs are set to null.
  int a = CountedSectionToList(handle, "QueuePropList", &first);
  int b = CountedSectionToList(handle, "ListLockedKeys", &second);
  if (a != kSDMSuccess || b != kSDMSuccess) {
    FreeSDMKeyValueList(&allocator, first);
    FreeSDMKeyValueList(&allocator, second);
    *properties = nullptr;
    *locked = nullptr;
    return kSDMFailure;
  }
  *properties = first;
  *locked = second;
  return kSDMSuccess;
}

int sdmFuncPtrGetColorKeysFactoryDefaultValues(void* handle, std::int32_t, SDMKeyValueList** list) {
  // When the bidi field is not 1, success is returned with *list untouched.
  if (!BidiFieldIsOne()) return kSDMSuccess;
  if (list == nullptr) return kSDMNullArgument;
  SDMKeyValueList* built = nullptr;
  int status = CountedSectionToList(handle, "ColorDefaultList", &built);
  *list = status == kSDMSuccess ? built : nullptr;
  return status;
}
