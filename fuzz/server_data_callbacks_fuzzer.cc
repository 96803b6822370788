// The server-data callbacks the JP module calls, over the panel's copy of
// the bidi data file, and the section-text parsers behind them. The first
// input byte picks the section the rest of the input is (bit 7: the rest is
// the whole bidi data text instead); the section text is UTF-8 when valid,
// else raw 32-bit characters. The harness encodes the section into bidi
// data lines so that mutations reach the parsers. Every callback is called;
// what they hand the module is released through the module's allocator.
// Checks: parsers are stable (what a writer makes of a non-empty parse
// parses to the same records).
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "serverdata/diagnostics.h"
#include "serverdata/jp_callbacks.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/sdm_arrays.h"
#include "serverdata/section_chunks.h"
#include "serverdata/server_data_texts.h"
#include "serverdata/shared_memory_list.h"
#include "serverdata/wide_text.h"

namespace {

constexpr const char* kKeys[] = {
    "TonerInfo",    "TrayInfo",         "PpdDefaults",    "ServerInfo",        "ServerFeatureSupport",
    "PresetsList",  "PresetsData",      "CDIHelpStrings", "DeviceLinkProfilesList", "ServerValFrmDict",
    "QueuePropList", "ListLockedKeys",  "ColorDefaultList", "BidiData",        "Chromata",
    "ServerValFrmDictspdmapen"};

std::set<void*> g_blocks;
void* const kHandle = reinterpret_cast<void*>(0x51);

int ModuleAlloc(void* handle, void** block, std::size_t bytes) {
  if (handle != kHandle) return -1;
  *block = std::calloc(1, bytes == 0 ? 1 : bytes);
  if (*block == nullptr) return -1;
  g_blocks.insert(*block);
  return 0;
}
int ModuleFree(void** block) {
  FUZZ_CHECK(g_blocks.erase(*block) == 1, "a block handed back that the module never gave");
  std::free(*block);
  *block = nullptr;
  return 0;
}

std::wstring SectionText(std::string_view bytes) {
  if (std::optional<std::wstring> text = orlix::Utf8ToWide(bytes)) return *text;
  return orlix::SectionBytesToWide(bytes);
}

template <typename T, typename Parse, typename Format>
void CheckStable(const std::wstring& text, Parse parse, Format format) {
  std::optional<T> first = parse(text);
  // An empty list is written as a zero count, which the readers refuse.
  if (!first || first->empty()) return;
  std::optional<T> again = parse(format(*first));
  FUZZ_CHECK(again.has_value(), "a written section text does not parse");
  FUZZ_CHECK(format(*again) == format(*first), "a section text changes on a write and parse");
}

void CallEveryCallback() {
  SDMTrayInfoArray* trays = nullptr;
  sdmFuncPtrGetTrayInfo(kHandle, 0, &trays);
  SDMTonerInfoArray* toners = nullptr;
  sdmFuncPtrGetTonerInfo(kHandle, 0, &toners);
  wchar_t* text = nullptr;
  sdmFuncPtrGetServerData(kHandle, &text);
  wchar_t* chromata = nullptr;
  sdmUpdateChromataOptions(kHandle, 0, &chromata);
  for (const wchar_t* key : {L"SPD_MAPPING_ENABLE", L"TL1_NO_RECORD", L"Model", L"Speed"}) {
    wchar_t* value = nullptr;
    sdmFuncPtrGetServerValueFromDict(kHandle, 0, &value, key);
  }
  wchar_t** names = nullptr;
  std::int32_t count = 0;
  if (sdmFuncPtrGetServerPresetNamesList(kHandle, &names, &count, 0) == kSDMSuccess) {
    for (std::int32_t i = 0; i < count; ++i) {
      SDMKeyValueList *jp = nullptr, *impose = nullptr, *preset = nullptr;
      if (i < 4) sdmFuncPtrGetServerPresetDataByName(kHandle, names[i], &jp, &impose, &preset);
      std::free(names[i]);
    }
    std::free(names);
  }
  SDMKeyValueList *jp = nullptr, *impose = nullptr, *preset = nullptr;
  sdmFuncPtrGetServerPresetDataByName(kHandle, L"Default", &jp, &impose, &preset);
  wchar_t** strings = nullptr;
  sdmFuncPtrGetLoclHelpStrings(kHandle, 0, nullptr, nullptr, &strings, &count);
  SDMKeyValueList* list = nullptr;
  sdmFuncPtrGetAllDeviceLinkProfiles(kHandle, 0, &list);
  sdmFuncPtrGetServerInfoAll(kHandle, &list);
  sdmFuncPtrGetServerFeaturesAll(kHandle, &list);
  SDMKeyValueList* locked = nullptr;
  sdmFuncPtrGetHoldQueueAttributes(kHandle, &list, &locked);
  sdmFuncPtrGetColorKeysFactoryDefaultValues(kHandle, 0, &list);

  // The module asks for the defaults of keys it names.
  wchar_t k0[] = L"VXDuplex", k1[] = L"PageSize";
  SDMKeyValue items[2] = {{k0, nullptr}, {k1, nullptr}};
  SDMKeyValueList asked{2, items};
  sdmGetPPDDefaults(kHandle, 2, &asked);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static orlix::JPModuleEntryPoints module = [] {
    orlix::JPModuleEntryPoints m;
    m.allocMemory = ModuleAlloc;
    m.free = ModuleFree;
    return m;
  }();
  static std::unique_ptr<SharedMemoryList> block = [] {
    auto b = orlix::NewSharedMemoryList();
    orlix::SetSharedField(b->bidi, sizeof b->bidi, "1");
    return b;
  }();
  orlix::SetActiveJPModule(&module);

  std::string_view rest = orlix_fuzz::AsText(data + 1, size - 1);
  std::string bidi;
  std::wstring text;
  if (data[0] & 0x80) {
    bidi.assign(rest);
  } else {
    text = SectionText(rest);
    const char* key = kKeys[data[0] % std::size(kKeys)];
    bidi = orlix::FormatBidiDataLines(key, orlix::EncodeSectionChunks(orlix::WideToSectionBytes(text)));
  }

  orlix::JPPanelLink link;
  link.block = block.get();
  link.bidiDataCopy = [&bidi] { return bidi; };
  {
    orlix::ScopedJPPanelLink installed(link);
    orlix::ScopedDiagnosticCapture quiet;
    CallEveryCallback();
  }
  // The module releases what it was given.
  while (!g_blocks.empty()) {
    void* b = *g_blocks.begin();
    ModuleFree(&b);
  }
  orlix::SetActiveJPModule(nullptr);

  using namespace orlix;
  CheckStable<std::vector<TonerRecord>>(text, ParseTonerText, FormatTonerText);
  CheckStable<std::vector<TrayRecord>>(text, ParseTrayText, FormatTrayText);
  CheckStable<WidePairs>(text, ParseCountedPairs, FormatCountedPairs);
  CheckStable<WidePairs>(
      text, [](std::wstring_view t) { return std::optional<WidePairs>(ParseServerFacts(t)); },
      FormatServerFacts);
  CheckStable<WidePairs>(
      text, [](std::wstring_view t) { return std::optional<WidePairs>(ParseServerFeatures(t)); },
      FormatServerFeatures);
  CheckStable<std::vector<std::wstring>>(
      text, [](std::wstring_view t) { return ParseCountedStrings(t, 1023, false); }, FormatCountedStrings);
  ParseCountedLines(text);
  ParsePresetData(text, L"Default");
  LookupServerValue(text, L"Model");
  return 0;
}
