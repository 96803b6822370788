// dlopen of the JP module and its entry points.
#include "serverdata/jp_module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "util/log.h"
#include "util/program_location.h"

// Below an installation prefix; the build puts the module at the same place
// in its build folder.
#ifndef ORLIX_JP_MODULE_RELATIVE_PATH
#define ORLIX_JP_MODULE_RELATIVE_PATH "lib/orlixpde/liborlixjp.so"
#endif

namespace orlix {
namespace {

// Empty means JPModulePath uses the located default.
std::string& PathSetting() {
  static std::string path;
  return path;
}

// Set by SetActiveJPModule; when non-null it wins over the last opened module in ActiveJPModule.
const JPModuleEntryPoints*& ActiveOverride() {
  static const JPModuleEntryPoints* active = nullptr;
  return active;
}

// Updated by every OpenJPModule, becoming null when the open failed or the module was incomplete.
const JPModuleEntryPoints*& LastOpened() {
  static const JPModuleEntryPoints* opened = nullptr;
  return opened;
}

template <typename Fn>
void Resolve(void* library, const char* name, Fn& target) {
  // A symbol dlsym cannot find leaves the target null, which Complete then reports.
  target = reinterpret_cast<Fn>(dlsym(library, name));
}

// Opens `path` once; later calls answer the same result.
const JPModuleEntryPoints* OpenOnce(const std::string& path) {
  // Failures are cached too, as null entries, so a bad path is logged and tried only once.
  static std::map<std::string, std::unique_ptr<JPModuleEntryPoints>> opened;
  auto found = opened.find(path);
  if (found != opened.end()) return found->second.get();

  std::unique_ptr<JPModuleEntryPoints> module;
  // RTLD_NOW makes unresolved dependencies fail at load rather than at a first call; RTLD_LOCAL
  // keeps the module's symbols out of the global namespace.
  void* library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (path.empty()) {
    LogLine(LogLevel::kError, "JP module not found");
  } else if (library == nullptr) {
    // dlerror is read right after the failing dlopen, before another dl call can replace the
    // message.
    const char* why = dlerror();
    LogLine(LogLevel::kError, "JP module " + path + " cannot be opened: " + (why ? why : "unknown"));
  } else {
    auto entries = std::make_unique<JPModuleEntryPoints>();
    Resolve(library, "JP1_1BeginSession", entries->beginSession);
    Resolve(library, "JP1_1IsServerReady", entries->isServerReady);
    Resolve(library, "JP1_1SetJobKeyValues", entries->setJobKeyValues);
    Resolve(library, "JPSetJobReadOnlyKeys", entries->setJobReadOnlyKeys);
    Resolve(library, "JP1_1SetJobVeiledKeys", entries->setJobVeiledKeys);
    Resolve(library, "JP1_1SetWatermarks", entries->setWatermarks);
    Resolve(library, "JP1_1OpenUI", entries->openUI);
    Resolve(library, "JP1_1GetJobKeyValues", entries->getJobKeyValues);
    Resolve(library, "JP1_1GetWatermarks", entries->getWatermarks);
    Resolve(library, "JP1_1Free", entries->free);
    Resolve(library, "SDMAllocMemory", entries->allocMemory);
    Resolve(library, "JP1_1EndSession", entries->endSession);
    Resolve(library, "JP1_1DllEnd", entries->dllEnd);
    Resolve(library, "SDMTerminate", entries->sdmTerminate);
    Resolve(library, "SDMDllEnd", entries->sdmDllEnd);
    if (entries->Complete()) {
      module = std::move(entries);
    } else {
      // The library stays loaded: unloading code that may have registered
      // itself with other libraries is not safe.
      LogLine(LogLevel::kError, "JP module " + path + " lacks an entry point");
    }
  }
  // The pointer is taken before the move, which leaves module empty.
  const JPModuleEntryPoints* result = module.get();
  opened.emplace(path, std::move(module));
  return result;
}

}  // namespace

bool JPModuleEntryPoints::Complete() const {
  return beginSession && isServerReady && setJobKeyValues && setJobReadOnlyKeys && setJobVeiledKeys &&
         setWatermarks && openUI && getJobKeyValues && getWatermarks && free && allocMemory && endSession &&
         dllEnd;
}

void SetJPModulePath(const std::string& path) { PathSetting() = path; }

const std::string& JPModulePath() {
  // Located once, on the first call, and kept; a path given to SetJPModulePath takes precedence.
  static const std::string fallback = LocateJPModule().path;
  return PathSetting().empty() ? fallback : PathSetting();
}

// Unlike JPModulePath, this locates afresh on every call.
std::string DefaultJPModulePath() { return LocateJPModule().path; }

LocatedFile LocateJPModule() { return LocateBesideProgram(kJPModuleVariable, ORLIX_JP_MODULE_RELATIVE_PATH); }

std::vector<std::string> JPModuleSearchedPlaces() {
  // A set path is the only place reported as searched.
  if (!PathSetting().empty()) return {PathSetting()};
  return LocateJPModule().searched;
}

const JPModuleEntryPoints* OpenJPModule() {
  // Reopening the same path returns the cached entry points without calling dlopen again.
  const JPModuleEntryPoints* module = OpenOnce(JPModulePath());
  LastOpened() = module;
  return module;
}

const JPModuleEntryPoints* ActiveJPModule() {
  return ActiveOverride() != nullptr ? ActiveOverride() : LastOpened();
}

void SetActiveJPModule(const JPModuleEntryPoints* module) { ActiveOverride() = module; }

}  // namespace orlix
