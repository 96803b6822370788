// The item collection under `Settings`: items addressed by (tag, id), each
// with an attribute word and raw bytes, kept in insertion order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace orlix {

// Bit 31 of an item's attributes: a locked item's data cannot be replaced and
// the item cannot be removed until the bit is cleared again.
inline constexpr std::uint32_t kSettingsLockBit = 0x80000000u;

struct SettingsItem {
  std::uint32_t tag = 0;
  std::int32_t id = 0;
  std::uint32_t attributes = 0;
  std::vector<std::uint8_t> data;

  bool operator==(const SettingsItem&) const = default;
};

// Operations return a status of settings/settings_status.h. Operations that
// allocate may throw std::bad_alloc; `Settings` turns that into a status.
class SettingsCollection {
 public:
  // Appends a new item with attributes 0, or replaces the data of the item
  // with the same tag and id in place (its attributes and position stay).
  int Add(std::uint32_t tag, std::int32_t id, std::span<const std::uint8_t> data);
  // Replaces the data of an existing item; not-found when there is none.
  int Replace(std::uint32_t tag, std::int32_t id, std::span<const std::uint8_t> data);
  int Remove(std::uint32_t tag, std::int32_t id);
  // Sets (on) or clears (off) the bits of `mask`; the lock does not apply,
  // since that is how an item is unlocked.
  int SetAttributes(std::uint32_t tag, std::int32_t id, std::uint32_t mask, bool on);

  // Null when there is no such item.
  const SettingsItem* Find(std::uint32_t tag, std::int32_t id) const;
  // The item at a 0-based position in insertion order; null past the end.
  const SettingsItem* At(std::size_t position) const;
  std::size_t Count() const { return items_.size(); }
  const std::vector<SettingsItem>& Items() const { return items_; }

  // The flattened form of every item (layout in settings_flatten.cc);
  // kSettingsTooLarge when it would be too large to read back.
  int Flatten(std::vector<std::uint8_t>& out) const;
  // Adds the items of a flattened form to this collection, replacing the data
  // and attributes of items already present. All or nothing: on any error the
  // collection is unchanged.
  int Unflatten(std::span<const std::uint8_t> bytes);

 private:
  static std::uint64_t Key(std::uint32_t tag, std::int32_t id) {
    return (std::uint64_t{tag} << 32) | static_cast<std::uint32_t>(id);
  }
  SettingsItem* FindMutable(std::uint32_t tag, std::int32_t id);

  std::vector<SettingsItem> items_;
  // (tag, id) -> position in items_, so lookups stay fast in models with
  // tens of thousands of items.
  std::unordered_map<std::uint64_t, std::size_t> index_;
};

}  // namespace orlix
