// `Settings`: the tagged container in which the option model saves its state
// and from whose flattened bytes a model can be rebuilt.
//
// Items are addressed by (tag, id), carry a 32-bit attribute word (bit 31 is
// the lock bit) and hold raw bytes; they keep their insertion order. Every
// operation stores its status (settings/settings_status.h) in the status word,
// readable again with LastError(), and returns it. Nothing throws.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "settings/data_stream.h"
#include "settings/settings_collection.h"
#include "settings/settings_status.h"

namespace orlix {

// A flattened collection, as GetSettingsHandle makes it and the handle
// constructor reads it.
using SettingsHandle = std::vector<std::uint8_t>;

// The tag made of four characters, the first in the most significant byte:
// SettingsTag("KyWd") == 0x4B795764.
constexpr std::uint32_t SettingsTag(const char (&chars)[5]) {
  return (std::uint32_t{static_cast<unsigned char>(chars[0])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(chars[1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(chars[2])} << 8) |
         std::uint32_t{static_cast<unsigned char>(chars[3])};
}

// The item whose value tells the byte order of the writer: a signed long
// below 10001 in the writer's order (the model keeps its page count there).
inline constexpr std::uint32_t kSettingsFormatTag = 3000;
inline constexpr std::int32_t kSettingsFormatId = 3002;
inline constexpr long kSettingsForeignOrderThreshold = 10001;

}  // namespace orlix

class Settings {
 public:
  // An empty container; invalid (status -108) only when no memory was left.
  Settings();
  // Adopts `collection`; a null one gives an invalid container (status 1000).
  explicit Settings(std::unique_ptr<orlix::SettingsCollection> collection);
  // Unflattens `handle` into a new collection. Valid only when that succeeded;
  // the status is the unflatten result, -50 for a null handle.
  explicit Settings(const orlix::SettingsHandle* handle);
  // Copy the status and valid flag and deep-copy the items.
  Settings(const Settings& other);
  Settings& operator=(const Settings& other);
  // The moved-from container has no collection (status 1000 on use).
  Settings(Settings&& other) noexcept;
  Settings& operator=(Settings&& other) noexcept;
  virtual ~Settings();

  // Adds the item, or replaces the data of the item with this tag and id
  // (keeping its attributes and position). `data` may be null when `size` is 0.
  int Add(const unsigned& tag, const int& id, const void* data, int size);
  // With `data` null: stores the item's size in `size`. Otherwise `size` is
  // the capacity of `data` on entry; the item is copied and its size stored in
  // `size`. A smaller buffer gets only its capacity's worth and status
  // kSettingsBufferTooSmall, with `size` the item's real size. With `fix`, the
  // byte-order repair runs on the copied bytes (status 1000 for items that are
  // not 2, 4 or 70 bytes). A missing item gives not-found and `size` 0.
  int Get(const unsigned& tag, const int& id, void* data, int& size, bool fix = false);
  // Replaces the data of an existing item in place; not-found when missing.
  int Set(const unsigned& tag, const int& id, const void* data, int size);
  int Remove(const unsigned& tag, const int& id);
  // Sets (`on`) or clears the bits of `mask` in the item's attributes.
  int SetAttribute(const unsigned& tag, const int& id, const int& mask, const bool& on);
  int Lock(const unsigned& tag, const int& id);
  int Unlock(const unsigned& tag, const int& id);

  // Iteration in insertion order. Both clear their outputs first; 1001 when
  // there are no items; Next gives 1002 once past the last item.
  int First(unsigned& tag, int& id, int& size, int& attributes);
  int Next(unsigned& tag, int& id, int& size, int& attributes);

  long Count() const;
  bool Empty() const;
  bool Valid() const { return valid_; }
  int LastError() const { return status_; }

  // Flattens every item into `out` (emptied on failure).
  int GetSettingsHandle(orlix::SettingsHandle& out);
  // Writes the flattened items to `stream` in one write. 201 without a usable
  // stream or when the write fails.
  int Save(DataStream* stream);
  // Reads `size` bytes (0: the stream's length; a length of 0 reads nothing)
  // in one read and adds the items they hold to this container. On any error
  // the container is unchanged.
  int Read(DataStream* stream, unsigned long size);

  // The collection itself, null when there is none; for read-only walks.
  const orlix::SettingsCollection* Collection() const { return collection_.get(); }

 private:
  int Describe(unsigned& tag, int& id, int& size, int& attributes);
  int FixEndianness(void* data, int size) const;

  int status_ = orlix::kSettingsOk;
  bool valid_ = false;
  std::unique_ptr<orlix::SettingsCollection> collection_;
  std::int64_t index_ = 0;
};
