// Finding and opening the JP module: a shared library opened with dlopen
// from a configurable path (by default the stand-in module in our library
// folder). The library stays open for the life of the process.
#pragma once

#include <string>
#include <vector>

#include "serverdata/jp_module.h"
#include "util/program_location.h"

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

// Names the module file instead of the one found beside the program.
inline constexpr char kJPModuleVariable[] = "ORLIXPDE_JP_MODULE";

// The module path used from now on; empty restores the default.
void SetJPModulePath(const std::string& path);
const std::string& JPModulePath();
// The module as the program finds it: ORLIXPDE_JP_MODULE, else
// lib/orlixpde/liborlixjp.so (the library folder of the build) beside the
// program (util/program_location.h); empty path when none is there.
LocatedFile LocateJPModule();
std::string DefaultJPModulePath();
// Every place the module was looked for (the set path alone when one was
// set), for a message that says where.
std::vector<std::string> JPModuleSearchedPlaces();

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
