// Key/value records exchanged with the JP module, and the allocation handle
// they are carved from. Every record, item array and string is a separate
// block from the handle's allocator; whoever receives a list frees it with
// the same allocator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct SDMKeyValue {
  wchar_t* key;    // may be null
  wchar_t* value;  // may be null
};

struct SDMKeyValueList {
  std::uint64_t count;
  SDMKeyValue* items;  // count contiguous records
};

static_assert(sizeof(SDMKeyValue) == 16 && sizeof(SDMKeyValueList) == 16,
              "record layout shared with the JP module");

namespace orlix {

// The allocator behind an allocation handle. The JP module supplies its own
// (its allocate and free entry points); until it is loaded, the process heap
// stands in (HeapSdmAllocator).
struct SdmAllocator {
  // 0 on success, with *block set to `bytes` bytes; non-zero on failure.
  int (*allocate)(void* context, void** block, std::size_t bytes);
  // Releases *block (null allowed) and sets it to null.
  void (*release)(void* context, void** block);
  void* context;
};

using SDMAllocHandle = const SdmAllocator*;

SDMAllocHandle HeapSdmAllocator();

// A zero-filled block of `bytes` from the handle's allocator; null for a
// null handle or a failed allocation.
void* SdmAllocate(SDMAllocHandle handle, std::size_t bytes);
void SdmRelease(SDMAllocHandle handle, void* block);

// Frees every string, the item array and the record of a list built through
// `handle`. Null list: nothing.
void FreeSDMKeyValueList(SDMAllocHandle handle, SDMKeyValueList* list);

// Owns a list together with the allocator it came from.
class SdmListDeleter {
 public:
  explicit SdmListDeleter(SDMAllocHandle handle = HeapSdmAllocator()) : handle_(handle) {}
  void operator()(SDMKeyValueList* list) const { FreeSDMKeyValueList(handle_, list); }

 private:
  SDMAllocHandle handle_;
};
using SdmListPtr = std::unique_ptr<SDMKeyValueList, SdmListDeleter>;

}  // namespace orlix

// Copies `text` into a new block of (length + 1) 4-byte characters from the
// handle's allocator and stores it in *target. False for a null handle,
// target or text; when the allocation fails *target becomes null.
bool AllocAndAssignValue(orlix::SDMAllocHandle handle, wchar_t** target, const wchar_t* text);
