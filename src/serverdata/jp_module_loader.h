// Finding and opening the JP module: a shared library opened with dlopen
// from a configurable path (by default the stand-in module in our library
// folder). The library stays open for the life of the process.
#pragma once

#include <string>

#include "serverdata/jp_module.h"

namespace orlix {

// The entry points of an opened module; all null when it could not be used.
struct JPModuleEntryPoints {
  JP1_1BeginSessionFn beginSession = nullptr;
  JP1_1IsServerReadyFn isServerReady = nullptr;
  JP1_1SetKeyValuesFn setJobKeyValues = nullptr;
  JP1_1SetKeyValuesFn setJobReadOnlyKeys = nullptr;
  JP1_1SetKeyValuesFn setJobVeiledKeys = nullptr;
  JP1_1SetKeyValuesFn setWatermarks = nullptr;
  JP1_1OpenUIFn openUI = nullptr;
  JP1_1GetJobKeyValuesFn getJobKeyValues = nullptr;
  JP1_1GetWatermarksFn getWatermarks = nullptr;
  JP1_1FreeFn free = nullptr;
  SDMAllocMemoryFn allocMemory = nullptr;
  JP1_1EndSessionFn endSession = nullptr;
  JP1_1DllEndFn dllEnd = nullptr;
  SDMTerminateFn sdmTerminate = nullptr;  // optional
  SDMDllEndFn sdmDllEnd = nullptr;        // optional

  // Every entry point the conversation calls is present.
  bool Complete() const;
};

// The module path used from now on; empty restores the default.
void SetJPModulePath(const std::string& path);
const std::string& JPModulePath();
// Where the module is looked for unless told otherwise.
std::string DefaultJPModulePath();

// The module at JPModulePath(), opened on first use (RTLD_NOW|RTLD_LOCAL).
// Null when the library cannot be opened or lacks an entry point; the
// reason is logged once per path.
const JPModuleEntryPoints* OpenJPModule();

// The module whose allocator the callbacks use: the one the running
// conversation was started with. Tests may install entry points of their
// own (null restores the opened module).
const JPModuleEntryPoints* ActiveJPModule();
void SetActiveJPModule(const JPModuleEntryPoints* module);

}  // namespace orlix
