// mainJP, the module's load and tear-down, and the conversation OpenUI.
#include "serverdata/jp_conversation.h"

#include <clocale>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "serverdata/dmt_overrides.h"
#include "serverdata/jp_callbacks.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/shared_memory_list.h"
#include "serverdata/wide_text.h"
#include "util/log.h"

// Stays empty until getCurrentLocaleCode fills it; six bytes hold a code of at most five
// characters plus its terminator.
char gServerLanguage[6] = "";

namespace orlix {
namespace {

// Filled by BuildJPFunctionTable in LoadJPModule and handed to JP1_1BeginSession on every OpenUI,
// so the module reads whichever mode the last load chose.
void* g_functionTable[kJPFunctionTableSlots] = {};
// Null whenever no session is open; EndSession resets it, so ending twice calls JP1_1EndSession
// only once.
void* g_session = nullptr;
// A server-data handle of the module; this plug-in never obtains one.
void* g_serverData = nullptr;
bool g_loaded = false;
// The defaults poll every 100 ms at most 300 times, so OpenUI waits up to about 30 seconds for the
// module.
JPReadyPoll g_poll;

// Stands in for a server-data handle when the override lists are built.
void* const kOverrideAllocationHandle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1234EF));

// Gives -1 instead of calling through when no module or no SDMAllocMemory is active.
int ModuleAllocate(void* handle, void** block, std::size_t bytes) {
  const JPModuleEntryPoints* module = ActiveJPModule();
  if (module == nullptr || module->allocMemory == nullptr) return -1;
  return module->allocMemory(handle, block, bytes);
}

// The handle is ignored; JP1_1Free runs only for a non-null block, and *block is nulled either way
// so the same pointer cannot be released twice.
void ModuleRelease(void*, void** block) {
  const JPModuleEntryPoints* module = ActiveJPModule();
  if (module != nullptr && module->free != nullptr && *block != nullptr) module->free(block);
  *block = nullptr;
}

// Releases a list the module allocated, block by block, through JP1_1Free.
void ReleaseModuleList(SDMKeyValueList* list) {
  // Built once with a null handle, since releasing through JP1_1Free needs no allocation handle.
  static const SdmAllocator module{ModuleAllocate, ModuleRelease, nullptr};
  FreeSDMKeyValueList(&module, list);
}

// Restores the process locale on every way out of mainJP.
class LocaleRestorer {
 public:
  // The locale name is copied into a string because the pointer setlocale returns may be
  // overwritten by the next setlocale call.
  LocaleRestorer() {
    const char* current = std::setlocale(LC_ALL, nullptr);
    if (current != nullptr) saved_ = current;
  }
  // When the query at construction failed, nothing is saved and nothing is restored.
  ~LocaleRestorer() {
    if (!saved_.empty()) std::setlocale(LC_ALL, saved_.c_str());
  }
  LocaleRestorer(const LocaleRestorer&) = delete;
  LocaleRestorer& operator=(const LocaleRestorer&) = delete;

 private:
  std::string saved_;
};

// The result goes in as decimal text, e.g. -1 becomes "-1", bounded by the field's size.
void WriteResult(SharedMemoryList* block, int result) {
  SetSharedField(block->result, sizeof block->result, std::to_string(result));
}

// Only the exact text "1" selects two-way mode; a null block, an empty field or text such as
// "true" gives one-way.
bool BidiRequested(const SharedMemoryList* block) {
  return block != nullptr && SharedField(block->bidi, sizeof block->bidi) == "1";
}

void EndSession(const JPModuleEntryPoints* module) {
  if (g_session != nullptr && module != nullptr) module->endSession(g_session);
  g_session = nullptr;
}

// Hands the module the job settings, honouring the administrator's
// override document when the panel holds one.
void GiveJobSettings(const JPModuleEntryPoints& module, SDMKeyValueList* settings) {
  JPPanelLink* link = CurrentJPPanelLink();
  std::optional<std::string> document;
  if (link != nullptr && link->overrideDocument) document = link->overrideDocument();
  // Without an override callback, or when it returns nothing, the settings go to the module as
  // they are, even when empty or null.
  if (!document) {
    module.setJobKeyValues(g_session, settings);
    return;
  }
  std::wstring wide = Utf8ToWideLossy(*document);
  // The fixed handle is what SDMAllocMemory receives for every block of the three override lists.
  SdmAllocator allocator{ModuleAllocate, ModuleRelease, kOverrideAllocationHandle};
  SDMKeyValueList* controls = nullptr;
  SDMKeyValueList* locked = nullptr;
  SDMKeyValueList* hidden = nullptr;
  // When the document cannot be parsed, no settings are given at all; each setter runs only for a
  // non-empty list.
  if (GetDMTOverridesToSDM(wide.c_str(), &allocator, &controls, &locked, &hidden)) {
    if (settings != nullptr && settings->count > 0) module.setJobKeyValues(g_session, settings);
    if (locked != nullptr && locked->count > 0) module.setJobReadOnlyKeys(g_session, locked);
    if (hidden != nullptr && hidden->count > 0) module.setJobVeiledKeys(g_session, hidden);
  } else {
    LogLine(LogLevel::kWarning, "JP module: the override document cannot be read; no job settings given");
  }
  // All three lists are released whether or not parsing succeeded.
  ReleaseModuleList(controls);
  ReleaseModuleList(locked);
  ReleaseModuleList(hidden);
}

}  // namespace

// Takes effect at the next OpenUI, which reads g_poll when it starts waiting.
void SetJPReadyPoll(JPReadyPoll poll) { g_poll = poll; }
JPReadyPoll CurrentJPReadyPoll() { return g_poll; }
void* const* CurrentJPFunctionTable() { return g_functionTable; }
bool JPModuleLoaded() { return g_loaded; }

}  // namespace orlix

using namespace orlix;

int mainJP() {
  SharedMemoryList* block = CurrentSharedMemoryList();
  // Without a shared block, mainJP returns 1 before the locale is touched.
  if (block == nullptr) return 1;
  // Constructed before setlocale changes anything, so the earlier locale comes back on every
  // return.
  LocaleRestorer restore;
  // Falls back to "en_US.UTF-8" where plain "en_US" is not installed; when both fail, the locale
  // stays unchanged.
  if (std::setlocale(LC_ALL, "en_US") == nullptr) std::setlocale(LC_ALL, "en_US.UTF-8");
  getCurrentLocaleCode();
  LoadJPModule();
  // "0" is written before the window runs; OpenUI overwrites it with its own result.
  WriteResult(block, 0);
  OpenUI("jpOpenMainUI");
  return 0;
}

int LoadJPModule() {
  // The open's result is not checked here; OpenUI writes "-1" when the module is missing or
  // incomplete.
  OpenJPModule();
  BuildJPFunctionTable(g_functionTable, BidiRequested(CurrentSharedMemoryList()));
  g_loaded = true;
  return 0;
}

bool UnloadJPModule() {
  if (!g_loaded) return true;
  const JPModuleEntryPoints* module = ActiveJPModule();
  // Cleared before any tear-down call, so a second UnloadJPModule returns true without calling the
  // module again.
  g_loaded = false;
  if (module == nullptr) return false;
  if (g_serverData != nullptr) {
    if (module->sdmTerminate != nullptr) module->sdmTerminate(g_serverData);
    if (module->sdmDllEnd != nullptr) module->sdmDllEnd();
    g_serverData = nullptr;
  }
  EndSession(module);
  return module->dllEnd() == 0;
}

void OpenUI(const char* command) {
  SharedMemoryList* block = CurrentSharedMemoryList();
  if (block == nullptr) return;
  const JPModuleEntryPoints* module = ActiveJPModule();
  // Complete requires thirteen entry points; SDMTerminate and SDMDllEnd may be absent.
  if (module == nullptr || !module->Complete()) {
    WriteResult(block, -1);
    return;
  }

  SDMKeyValueList* raw = nullptr;
  // The settings are converted before the session starts, and the owning pointer frees them when
  // OpenUI returns.
  Create_SDMList_From_SharedMemoryList(&raw, block);
  SdmListPtr settings(raw);

  // A session left open by an earlier conversation ends before a new one.
  EndSession(module);
  // On failure the session pointer is reset so that no later EndSession ends a half-started
  // session.
  if (module->beginSession(g_functionTable, &g_session) != 0) {
    g_session = nullptr;
    WriteResult(block, -1);
    return;
  }

  JPPanelLink* link = CurrentJPPanelLink();
  std::string title = link != nullptr && !link->windowTitle.empty() ? link->windowTitle : "Printing Preferences";
  title.resize(Utf8PrefixLength(title, 255));

  bool ready = false;
  // With polls set to 0 the module is never asked and the attempt fails at once; a sleep follows
  // every unready poll, so the worst case is polls times interval.
  for (int poll = 0; poll < g_poll.polls; ++poll) {
    if (module->isServerReady(g_session) != 0) {
      ready = true;
      break;
    }
    std::this_thread::sleep_for(g_poll.interval);
  }
  if (!ready) {
    LogLine(LogLevel::kError, "JP module never became ready; giving up");
    EndSession(module);
    WriteResult(block, -1);
    return;
  }

  GiveJobSettings(*module, settings.get());

  SdmListPtr watermarks;
  // Watermarks are handed over only when the count field is non-zero and the conversion produced a
  // list.
  if (SharedFieldCount(block->watermarkCount, sizeof block->watermarkCount, kSharedMaxWatermarks) != 0) {
    SDMKeyValueList* list = nullptr;
    Create_SDMWatermarkList_From_SharedMemoryList(&list, block);
    watermarks.reset(list);
    if (watermarks != nullptr) module->setWatermarks(g_session, watermarks.get());
  }

  // Starting at "cancelled" means a null command or any command other than "jpOpenMainUI" writes
  // "1" without opening a window.
  std::int32_t result = kJPResultCancelled;
  if (command != nullptr && std::strcmp(command, "jpOpenMainUI") == 0) {
    module->openUI(g_session, title.c_str(), 3, 0, &result);
  }
  // Clamps the stored result to -1 through 2: e.g. 7 is stored as 2 and -5 as -1.
  if (result > kJPResultBadAddress) result = kJPResultBadAddress;
  if (result < -1) result = -1;
  WriteResult(block, result);

  // Edited values are fetched only after acceptance; a list the module does not return leaves its
  // part of the block untouched.
  if (result == kJPResultAccepted) {
    std::int32_t ignored = 0;
    SDMKeyValueList* edited = nullptr;
    SDMKeyValueList* editedWatermarks = nullptr;
    module->getJobKeyValues(g_session, 0, &ignored, &edited);
    module->getWatermarks(g_session, &editedWatermarks);
    if (editedWatermarks != nullptr) Create_SharedMemoryWatermarkList_From_SDMList(block, editedWatermarks);
    if (edited != nullptr) Create_SharedMemoryList_From_SDMList(block, edited);
    ReleaseModuleList(editedWatermarks);
    ReleaseModuleList(edited);
  }
}
