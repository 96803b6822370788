// The callbacks of the JP module's function table: server data read from
// the panel's copy of the bidi data file, facts from the shared block, and
// the do-nothing and free callbacks. Every callback's first argument is the
// module's allocation handle; results are allocated through the module's
// SDMAllocMemory on that handle unless noted.
#pragma once

#include <cstdint>

#include "serverdata/jp_module.h"

namespace orlix {
// The table of the given mode, 64 slots (slot 0: 19; slot 1: the mode).
void BuildJPFunctionTable(void* table[kJPFunctionTableSlots], bool bidirectional);
}  // namespace orlix

// Non-bidirectional do-nothing callbacks: 0 (pGetDeviceLinkProfile 4096).
int pUpdateOutsidePPDOptions(void* handle, const wchar_t* text, std::int32_t length, wchar_t** out);
int pGetFontList(void* handle, std::int32_t format);
int pGetFonts(void* handle, SDMFontInfoArray** fonts);
int pGetDeviceLinkProfile(void* handle, std::int32_t count, const SDMKeyValue* source,
                          const SDMKeyValue* destination, wchar_t** out);
int pGetServerFeatureValue(void* handle, const wchar_t* feature, wchar_t** out);
int pGetPreviewPageThumbnailPNG(void* handle, std::int32_t job, std::int32_t page, wchar_t** text,
                                std::int32_t* value);
int pGetPreviewPagesCount(void* handle, std::int32_t job, std::int32_t* count);
int pPerformJobAction(void* handle, std::int32_t job, std::int32_t action, std::int32_t flag);
int pUpdateChromataOptions(void* handle, std::int32_t value, wchar_t** text);
int pGetCalibration(void* handle, const wchar_t* name, wchar_t** a, wchar_t** b);
int pGetCalibrationEx(void* handle, const wchar_t* name, std::int32_t flag, wchar_t*** a, wchar_t*** b,
                      std::int32_t** c, std::int32_t* count);
int pGetNonOrlixCalibrationInfo(void* handle, wchar_t** text);

// Bidirectional do-nothing callbacks: 4096 (sdmFuncPtrGetCalibrationEx 0).
int sdmGetPreviewPagesCount(void* handle, std::int32_t job, std::int32_t* count);
int sdmFuncPtrGetCalibration(void* handle, const wchar_t* name, wchar_t** a, wchar_t** b);
int sdmFuncPtrUpdateTrellisMasters(void* handle);
int sdmFuncPtrGetCalibrationEx(void* handle, const wchar_t* name, std::int32_t flag, wchar_t*** a,
                               wchar_t*** b, std::int32_t** c, std::int32_t* count);

// Free callbacks. Bidirectional: 7100 for a null address or pointer, else
// the block goes back through the module's JP1_1Free and *block becomes
// null. Non-bidirectional: 4096 for either null, else the block goes back
// to the plug-in's allocator (the process heap); *block is left as it was.
int sdmFuncPtrFree(void** block);
int sdmFuncPtrFreeNonBidi(void** block);

// Server-data callbacks (0, or 4096 for a missing section, a failed parse
// or allocation; an out pointer allocated before a failure is left null).
int sdmFuncPtrGetServerData(void* handle, wchar_t** text);
// The server description document built from the shared block, in a block
// of 8192 bytes from the process heap.
int sdmFuncPtrGetServerDataNonBidi(void* handle, wchar_t** text);
int sdmGetPPDDefaults(void* handle, std::int32_t count, SDMKeyValueList* list);
int sdmFuncPtrGetTrayInfo(void* handle, std::int32_t unused, SDMTrayInfoArray** trays);
int sdmFuncPtrGetTonerInfo(void* handle, std::int32_t unused, SDMTonerInfoArray** toners);
int sdmUpdateChromataOptions(void* handle, std::int32_t unused, wchar_t** text);
int sdmFuncPtrGetServerValueFromDict(void* handle, std::int32_t unused, wchar_t** value, const wchar_t* key);
// The plug-in's version (1) or the PPD's (0) from the shared block, in a
// block of 8192 bytes from the process heap; always 0 (7100 for a null out).
int sdmFuncPtrGetDriverVersion(void* handle, std::int32_t which, wchar_t** version);
// Names array and names from the process heap.
int sdmFuncPtrGetServerPresetNamesList(void* handle, wchar_t*** names, std::int32_t* count, std::int32_t unused);
int sdmFuncPtrGetServerPresetDataByName(void* handle, const wchar_t* name, SDMKeyValueList** jp,
                                        SDMKeyValueList** impose, SDMKeyValueList** preset);
int sdmFuncPtrGetLoclHelpStrings(void* handle, std::int32_t unused, wchar_t** a, wchar_t** b,
                                 wchar_t*** strings, std::int32_t* count);
int sdmFuncPtrGetAllDeviceLinkProfiles(void* handle, std::int32_t unused, SDMKeyValueList** list);
int sdmFuncPtrGetServerInfoAll(void* handle, SDMKeyValueList** list);
int sdmFuncPtrGetServerFeaturesAll(void* handle, SDMKeyValueList** list);
int sdmFuncPtrGetHoldQueueAttributes(void* handle, SDMKeyValueList** properties, SDMKeyValueList** locked);
int sdmFuncPtrGetColorKeysFactoryDefaultValues(void* handle, std::int32_t unused, SDMKeyValueList** list);
