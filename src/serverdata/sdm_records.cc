// Allocation of the records handed to the JP module.
#include "serverdata/sdm_records.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace orlix {
namespace {

int HeapAllocate(void*, void** block, std::size_t bytes) {
  *block = std::malloc(bytes > 0 ? bytes : 1);
  return *block != nullptr ? 0 : -1;
}

void HeapRelease(void*, void** block) {
  std::free(*block);
  *block = nullptr;
}

}  // namespace

SDMAllocHandle HeapSdmAllocator() {
  static const SdmAllocator heap{HeapAllocate, HeapRelease, nullptr};
  return &heap;
}

void* SdmAllocate(SDMAllocHandle handle, std::size_t bytes) {
  if (handle == nullptr || handle->allocate == nullptr) return nullptr;
  void* block = nullptr;
  // A nonzero status and a null block both count as failure, so an allocator that reports success
  // without a block is still refused.
  if (handle->allocate(handle->context, &block, bytes) != 0 || block == nullptr) return nullptr;
  // The zero fill lets callers treat unset pointers in new records as null, as the list builder
  // and FreeSDMKeyValueList do.
  std::memset(block, 0, bytes);
  return block;
}

void SdmRelease(SDMAllocHandle handle, void* block) {
  if (handle == nullptr || handle->release == nullptr || block == nullptr) return;
  // The release function gets the address of this local copy, so it nulls only that copy and not
  // the caller's pointer.
  handle->release(handle->context, &block);
}

void FreeSDMKeyValueList(SDMAllocHandle handle, SDMKeyValueList* list) {
  if (list == nullptr) return;
  if (list->items != nullptr) {
    // Each item's strings are released before the item array, because they can only be reached
    // through it.
    for (std::uint64_t i = 0; i < list->count; ++i) {
      SdmRelease(handle, list->items[i].key);
      SdmRelease(handle, list->items[i].value);
    }
    SdmRelease(handle, list->items);
  }
  SdmRelease(handle, list);
}

}  // namespace orlix

bool AllocAndAssignValue(orlix::SDMAllocHandle handle, wchar_t** target, const wchar_t* text) {
  if (handle == nullptr || target == nullptr) return false;
  if (text == nullptr) {
    *target = nullptr;
    // Null text clears *target and reports false, as an allocation failure does.
    return false;
  }
  std::size_t length = std::wcslen(text);
  auto* copy = static_cast<wchar_t*>(orlix::SdmAllocate(handle, (length + 1) * sizeof(wchar_t)));
  *target = copy;
  if (copy == nullptr) return false;
  // length + 1 also copies the terminating null.
  std::wmemcpy(copy, text, length + 1);
  return true;
}
