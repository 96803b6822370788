// The JP module's interface: the entry points a job-properties module
// exports, the callback table the plug-in hands it, and the callbacks'
// signatures. A module is a shared library exporting these names with C
// linkage; this header is all a module needs.
//
// Conversation (one at a time, on the caller's thread):
//   JP1_1BeginSession -> JP1_1IsServerReady (polled) -> JP1_1SetJobKeyValues
//   -> JPSetJobReadOnlyKeys / JP1_1SetJobVeiledKeys (when non-empty)
//   -> JP1_1SetWatermarks (when any) -> JP1_1OpenUI (window runs; callbacks)
//   -> after result 0: JP1_1GetJobKeyValues, JP1_1GetWatermarks
//   -> tear-down: JP1_1EndSession, JP1_1DllEnd.
//
// Ownership: lists the plug-in passes in stay valid until JP1_1OpenUI has
// returned and the results were taken; the module copies what it keeps.
// Lists the module returns (and every block a callback hands the module)
// are separate blocks: the module's own allocations are released by the
// plug-in with JP1_1Free; callback results are allocated with
// SDMAllocMemory on the handle the module passed to the callback, and the
// module frees them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "serverdata/sdm_arrays.h"
#include "serverdata/sdm_records.h"
#include "serverdata/sdm_status.h"

inline constexpr int kJPFunctionTableSlots = 64;
inline constexpr std::intptr_t kJPFunctionTableVersion = 19;  // slot 0

// Slots of the callback table.
enum JPFunctionSlot : int {
  kSlotVersion = 0,
  kSlotBidiMode = 1,  // 1 two-way mode, 0 otherwise
  kSlotGetServerData = 4,
  kSlotGetPPDDefaults = 5,
  kSlotUpdateOutsidePPDOptions = 6,
  kSlotGetFontList = 8,
  kSlotGetFonts = 9,
  kSlotGetDeviceLinkProfile = 10,
  kSlotGetServerFeatureValue = 12,
  kSlotGetPreviewPageThumbnailPNG = 13,
  kSlotGetPreviewPagesCount = 14,
  kSlotPerformJobAction = 15,
  kSlotFree = 19,
  kSlotGetTrayInfo = 22,
  kSlotGetTonerInfo = 23,
  kSlotUpdateTrellisMasters = 25,
  kSlotUpdateChromataOptions = 26,
  kSlotGetCalibration = 41,
  kSlotGetServerValueFromDict = 43,
  kSlotGetDriverVersion = 45,
  kSlotGetServerPresetNamesList = 46,
  kSlotGetServerPresetDataByName = 47,
  kSlotGetCalibrationEx = 51,
  kSlotGetLoclHelpStrings = 53,
  kSlotGetNonOrlixCalibrationInfo = 54,
  kSlotGetAllDeviceLinkProfiles = 55,
  kSlotGetServerInfoAll = 56,
  kSlotGetServerFeaturesAll = 57,
  kSlotGetHoldQueueAttributes = 62,
  kSlotGetColorKeysFactoryDefaultValues = 63,
};

// JP1_1OpenUI results (larger values are stored as 2).
inline constexpr int kJPResultAccepted = 0;
inline constexpr int kJPResultCancelled = 1;
inline constexpr int kJPResultBadAddress = 2;

extern "C" {

// Callback signatures; the first argument is always the module's
// allocation handle.
typedef int (*SDMGetTextFn)(void* handle, wchar_t** text);                       // slot 4
typedef int (*SDMGetPPDDefaultsFn)(void* handle, std::int32_t count, SDMKeyValueList* list);  // 5
typedef int (*SDMUpdateOutsidePPDOptionsFn)(void* handle, const wchar_t* text, std::int32_t length,
                                            wchar_t** out);                     // 6
typedef int (*SDMGetFontListFn)(void* handle, std::int32_t format);             // 8
typedef int (*SDMGetFontsFn)(void* handle, SDMFontInfoArray** fonts);           // 9
typedef int (*SDMGetDeviceLinkProfileFn)(void* handle, std::int32_t count, const SDMKeyValue* source,
                                         const SDMKeyValue* destination, wchar_t** out);  // 10
typedef int (*SDMGetServerFeatureValueFn)(void* handle, const wchar_t* feature, wchar_t** out);  // 12
typedef int (*SDMGetPreviewPageThumbnailPNGFn)(void* handle, std::int32_t job, std::int32_t page,
                                               wchar_t** text, std::int32_t* value);  // 13
typedef int (*SDMGetPreviewPagesCountFn)(void* handle, std::int32_t job, std::int32_t* count);  // 14
typedef int (*SDMPerformJobActionFn)(void* handle, std::int32_t job, std::int32_t action,
                                     std::int32_t flag);                        // 15
typedef int (*SDMFreeFn)(void** block);                                          // 19
typedef int (*SDMGetTrayInfoFn)(void* handle, std::int32_t unused, SDMTrayInfoArray** trays);  // 22
typedef int (*SDMGetTonerInfoFn)(void* handle, std::int32_t unused, SDMTonerInfoArray** toners);  // 23
typedef int (*SDMUpdateTrellisMastersFn)(void* handle);                          // 25
typedef int (*SDMUpdateChromataOptionsFn)(void* handle, std::int32_t unused, wchar_t** text);  // 26
typedef int (*SDMGetCalibrationFn)(void* handle, const wchar_t* name, wchar_t** a, wchar_t** b);  // 41
typedef int (*SDMGetServerValueFromDictFn)(void* handle, std::int32_t unused, wchar_t** value,
                                           const wchar_t* key);                 // 43
typedef int (*SDMGetDriverVersionFn)(void* handle, std::int32_t which, wchar_t** version);  // 45
typedef int (*SDMGetServerPresetNamesListFn)(void* handle, wchar_t*** names, std::int32_t* count,
                                             std::int32_t unused);              // 46
typedef int (*SDMGetServerPresetDataByNameFn)(void* handle, const wchar_t* name, SDMKeyValueList** jp,
                                              SDMKeyValueList** impose, SDMKeyValueList** preset);  // 47
typedef int (*SDMGetCalibrationExFn)(void* handle, const wchar_t* name, std::int32_t flag, wchar_t*** a,
                                     wchar_t*** b, std::int32_t** c, std::int32_t* count);  // 51
typedef int (*SDMGetLoclHelpStringsFn)(void* handle, std::int32_t unused, wchar_t** a, wchar_t** b,
                                       wchar_t*** strings, std::int32_t* count);  // 53
typedef int (*SDMGetNonOrlixCalibrationInfoFn)(void* handle, wchar_t** text);   // 54
typedef int (*SDMGetListFn)(void* handle, std::int32_t unused, SDMKeyValueList** list);  // 55, 63
typedef int (*SDMGetAllFn)(void* handle, SDMKeyValueList** list);              // 56, 57
typedef int (*SDMGetHoldQueueAttributesFn)(void* handle, SDMKeyValueList** properties,
                                           SDMKeyValueList** locked);          // 62

// Entry points of a module.
typedef int (*JP1_1BeginSessionFn)(void** functionTable, void** session);
typedef int (*JP1_1IsServerReadyFn)(void* session);  // non-zero: ready
typedef int (*JP1_1SetKeyValuesFn)(void* session, SDMKeyValueList* list);  // the four setters
typedef int (*JP1_1OpenUIFn)(void* session, const char* title, std::int32_t a, std::int32_t b,
                             std::int32_t* result);
typedef int (*JP1_1GetJobKeyValuesFn)(void* session, std::int32_t which, std::int32_t* ignored,
                                      SDMKeyValueList** list);
typedef int (*JP1_1GetWatermarksFn)(void* session, SDMKeyValueList** list);
typedef int (*JP1_1FreeFn)(void** block);
typedef int (*SDMAllocMemoryFn)(void* handle, void** block, std::size_t bytes);
typedef int (*SDMTerminateFn)(void* serverData);
typedef int (*SDMDllEndFn)();
typedef int (*JP1_1EndSessionFn)(void* session);
typedef int (*JP1_1DllEndFn)();

}  // extern "C"
