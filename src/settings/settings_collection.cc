// The item collection under `Settings`.
#include "settings/settings_collection.h"

#include "settings/settings_flatten.h"
#include "settings/settings_status.h"

namespace orlix {

// Returns a pointer into items_, so it stays usable only until items_ next grows or shrinks; each
// caller here uses it at once.
SettingsItem* SettingsCollection::FindMutable(std::uint32_t tag, std::int32_t id) {
  auto found = index_.find(Key(tag, id));
  return found == index_.end() ? nullptr : &items_[found->second];
}

const SettingsItem* SettingsCollection::Find(std::uint32_t tag, std::int32_t id) const {
  auto found = index_.find(Key(tag, id));
  return found == index_.end() ? nullptr : &items_[found->second];
}

// Positions follow insertion order and shift down after a Remove, so a position held across a
// Remove can name a different item.
const SettingsItem* SettingsCollection::At(std::size_t position) const {
  return position < items_.size() ? &items_[position] : nullptr;
}

int SettingsCollection::Add(std::uint32_t tag, std::int32_t id,
                            std::span<const std::uint8_t> data) {
  // An existing item keeps its attributes and its place; only its bytes change, and not at all
  // while its lock bit is set.
  if (SettingsItem* item = FindMutable(tag, id)) {
    if (item->attributes & kSettingsLockBit) return kSettingsItemLocked;
    item->data.assign(data.begin(), data.end());
    return kSettingsOk;
  }
  SettingsItem item{tag, id, 0, std::vector<std::uint8_t>(data.begin(), data.end())};
  // The index entry goes in first; if push_back then throws, the entry is erased again so index_
  // never holds a position past the end of items_, and the exception travels on for Settings to
  // turn into a status.
  index_.emplace(Key(tag, id), items_.size());
  try {
    items_.push_back(std::move(item));
  } catch (...) {
    index_.erase(Key(tag, id));
    throw;
  }
  return kSettingsOk;
}

int SettingsCollection::Replace(std::uint32_t tag, std::int32_t id,
                                std::span<const std::uint8_t> data) {
  SettingsItem* item = FindMutable(tag, id);
  if (!item) return kSettingsItemNotFound;
  if (item->attributes & kSettingsLockBit) return kSettingsItemLocked;
  item->data.assign(data.begin(), data.end());
  return kSettingsOk;
}

int SettingsCollection::Remove(std::uint32_t tag, std::int32_t id) {
  auto found = index_.find(Key(tag, id));
  if (found == index_.end()) return kSettingsItemNotFound;
  const std::size_t position = found->second;
  if (items_[position].attributes & kSettingsLockBit) return kSettingsItemLocked;
  index_.erase(found);
  // Erasing shifts every later item down one place, so their index entries are rewritten: removing
  // position 1 of items at 0..3 moves the old 2 and 3 to positions 1 and 2.
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
  for (std::size_t i = position; i < items_.size(); ++i) {
    index_[Key(items_[i].tag, items_[i].id)] = i;
  }
  return kSettingsOk;
}

int SettingsCollection::SetAttributes(std::uint32_t tag, std::int32_t id, std::uint32_t mask,
                                      bool on) {
  SettingsItem* item = FindMutable(tag, id);
  if (!item) return kSettingsItemNotFound;
  item->attributes = on ? (item->attributes | mask) : (item->attributes & ~mask);
  return kSettingsOk;
}

int SettingsCollection::Flatten(std::vector<std::uint8_t>& out) const {
  return FlattenSettingsItems(items_, out);
}

int SettingsCollection::Unflatten(std::span<const std::uint8_t> bytes) {
  std::vector<SettingsItem> incoming;
  if (int status = UnflattenSettingsItems(bytes, incoming); status != kSettingsOk) return status;
  // Check every item before touching any, so a refused merge changes nothing.
  for (const SettingsItem& item : incoming) {
    const SettingsItem* existing = Find(item.tag, item.id);
    if (existing && (existing->attributes & kSettingsLockBit)) return kSettingsItemLocked;
  }
  // Work on a copy: an allocation failure half way must not leave half a merge.
  SettingsCollection merged = *this;
  for (SettingsItem& item : incoming) {
    if (SettingsItem* existing = merged.FindMutable(item.tag, item.id)) {
      // Incoming attributes overwrite the old ones, lock bit included, so a merge can lock or
      // unlock an item; UnflattenSettingsItems refuses duplicate (tag, id), so each key is written
      // once.
      existing->attributes = item.attributes;
      existing->data = std::move(item.data);
    } else {
      // New items go after all existing ones, in their flattened order.
      merged.index_.emplace(Key(item.tag, item.id), merged.items_.size());
      merged.items_.push_back(std::move(item));
    }
  }
  *this = std::move(merged);
  return kSettingsOk;
}

}  // namespace orlix
