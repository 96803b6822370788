// The fixed-layout block of narrow strings that carries the job settings
// between the panel and the JP conversation, and its conversions to and
// from the key/value records the module works with.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

#include "serverdata/sdm_records.h"

inline constexpr std::size_t kSharedMaxEntries = 3000;
inline constexpr std::size_t kSharedKeyBytes = 64;
inline constexpr std::size_t kSharedValueBytes = 700;
inline constexpr std::size_t kSharedMaxWatermarks = 20;
inline constexpr std::size_t kSharedWatermarkNameBytes = 256;

// Every field is a NUL-terminated narrow string (UTF-8) of the given width.
struct SharedMemoryList {
  char keys[kSharedMaxEntries][kSharedKeyBytes];
  char values[kSharedMaxEntries][kSharedValueBytes];
  char count[5];
  char watermarkIds[kSharedMaxWatermarks][3];
  char watermarkNames[kSharedMaxWatermarks][kSharedWatermarkNameBytes];
  char watermarkCount[3];
  char result[4];
  char bidi[2];             // "1" two-way mode, "0" otherwise
  char ppdLocation[512];
  char printerAddress[128];
  char installedOptions[64];  // "3,17," entry indices of installable options
  char extraCount[5];
  char resetFlag[32];
  char pluginName[16];
  char pluginVersion[16];
  char ppdVersion[459];

  // Blocks come zeroed from calloc: a block this large is fresh memory
  // from the system, already zero, so only the pages that get written are
  // ever touched (clearing all of it took longer than the rest of the
  // panel's creation).
  static void* operator new(std::size_t size) {
    void* block = std::calloc(1, size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
  static void operator delete(void* block) noexcept { std::free(block); }
};

static_assert(sizeof(SharedMemoryList) == 2298426, "block layout shared with the panel");

namespace orlix {

// A zero-filled block on the heap (zeroed by its allocation).
std::unique_ptr<SharedMemoryList> NewSharedMemoryList();

// Copies `text` into a field of `width` bytes: cut at a character boundary
// so that it fits with its terminator; the rest of the field is zeroed.
void SetSharedField(char* field, std::size_t width, std::string_view text);
// The field's text up to its terminator (never past `width`).
std::string_view SharedField(const char* field, std::size_t width);

// The process-wide state of the exchange besides the panel's block: the
// block as the module last returned it and the two flags of the preset
// check. Tests reset it.
struct SharedMemoryExchange {
  std::unique_ptr<SharedMemoryList> fromModule;  // created on first use
  bool settingsReceived = false;
  bool serverPresetReceived = false;
};
SharedMemoryExchange& SharedExchange();
void ResetSharedMemoryExchange();

}  // namespace orlix

// The decimal value of a count-like field; 0 when it holds no number. Never
// more than `limit`.
std::size_t SharedFieldCount(const char* field, std::size_t width, std::size_t limit);

// Block to settings list: one item per entry (count field, at most 3000),
// key and value widened from UTF-8, built with the process heap allocator.
// A value that begins with the hexadecimal text "EFBBBF" gets every
// occurrence of that text replaced by the byte-order mark, in the block too.
// When both exchange flags are set and some entry's value differs from the
// entry of the same key in the module's copy, the first "PresetName" entry
// is emptied (the edited settings no longer match the server preset). Both
// flags are cleared. 0; 7100 for a null block or out address; 4096 when an
// allocation fails (*out null).
int Create_SDMList_From_SharedMemoryList(SDMKeyValueList** out, SharedMemoryList* block);

// Settings list to block: at most 3000 items, key and value narrowed to
// UTF-8 and cut to their fields; a value that begins with the byte-order
// mark gets every mark replaced by "EFBBBF". Writes the count, notes a
// non-empty "PresetName" as a server preset, clears a set reset flag (and
// the extra count), then copies the block as the module's copy and notes
// the settings as received. False for a null block or list.
bool Create_SharedMemoryList_From_SDMList(SharedMemoryList* block, const SDMKeyValueList* list);

// The block's watermarks as a list (id as key, name as value), process heap
// allocator. Same status values as Create_SDMList_From_SharedMemoryList.
int Create_SDMWatermarkList_From_SharedMemoryList(SDMKeyValueList** out, const SharedMemoryList* block);

// The list's watermark names into the block: count field = the list's count
// (at most "20"), names of the first 20 items. Ids are left as they are.
bool Create_SharedMemoryWatermarkList_From_SDMList(SharedMemoryList* block, const SDMKeyValueList* list);
