// The tagged settings container over our item collection.
#include "settings/settings.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <utility>

#include "settings/settings_flatten.h"

using orlix::kSettingsBadArgument;
using orlix::kSettingsBadStream;
using orlix::kSettingsBufferTooSmall;
using orlix::kSettingsEmpty;
using orlix::kSettingsEndOfItems;
using orlix::kSettingsNoCollection;
using orlix::kSettingsNoMemory;
using orlix::kSettingsNullHandle;
using orlix::kSettingsOk;
using orlix::kSettingsTooLarge;
using orlix::SettingsCollection;
using orlix::SettingsItem;

namespace {

// The bytes of an Add/Set, or nothing when the arguments do not describe any.
bool ItemBytes(const void* data, int size, std::span<const std::uint8_t>& bytes) {
  // A negative size, or a positive size without data, describes no bytes; size 0 is an empty item
  // with any pointer.
  if (size < 0 || (size > 0 && !data)) return false;
  bytes = size == 0 ? std::span<const std::uint8_t>()
                    : std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data),
                                                    static_cast<std::size_t>(size));
  return true;
}

void Reverse(std::uint8_t* bytes, std::size_t count) { std::reverse(bytes, bytes + count); }

}  // namespace

Settings::Settings() {
  // A failed allocation leaves valid_ false and records kSettingsNoMemory instead of throwing.
  try {
    collection_ = std::make_unique<SettingsCollection>();
    valid_ = true;
  } catch (const std::bad_alloc&) {
    status_ = kSettingsNoMemory;
  }
}

Settings::Settings(std::unique_ptr<SettingsCollection> collection)
    : status_(collection ? kSettingsOk : kSettingsNoCollection),
      valid_(collection != nullptr),
      collection_(std::move(collection)) {}

Settings::Settings(const orlix::SettingsHandle* handle) : Settings() {
  // The delegated constructor could not allocate, so its status stands.
  if (!collection_) return;
  if (!handle) {
    status_ = kSettingsNullHandle;
    valid_ = false;
    return;
  }
  try {
    // Unflatten's status decides validity: anything but kSettingsOk leaves the object invalid.
    status_ = collection_->Unflatten(*handle);
  } catch (const std::bad_alloc&) {
    status_ = kSettingsNoMemory;
  }
  valid_ = status_ == kSettingsOk;
}

// A failed deep copy of the collection marks the copy invalid with kSettingsNoMemory.
Settings::Settings(const Settings& other) : status_(other.status_), valid_(other.valid_) {
  if (!other.collection_) return;
  try {
    collection_ = std::make_unique<SettingsCollection>(*other.collection_);
  } catch (const std::bad_alloc&) {
    status_ = kSettingsNoMemory;
    valid_ = false;
  }
}

Settings& Settings::operator=(const Settings& other) {
  if (this == &other) return *this;
  status_ = other.status_;
  valid_ = other.valid_;
  // Iteration starts over, because the items may now be entirely different.
  index_ = 0;
  try {
    if (!other.collection_) {
      collection_.reset();
    } else if (collection_) {
      *collection_ = *other.collection_;
    } else {
      collection_ = std::make_unique<SettingsCollection>(*other.collection_);
    }
  } catch (const std::bad_alloc&) {
    status_ = kSettingsNoMemory;
    valid_ = false;
  }
  return *this;
}

Settings::Settings(Settings&& other) noexcept
    : status_(other.status_),
      valid_(other.valid_),
      collection_(std::move(other.collection_)),
      index_(other.index_) {
  // The moved-from object keeps no collection, is marked invalid and has its iteration reset.
  other.valid_ = false;
  other.index_ = 0;
}

Settings& Settings::operator=(Settings&& other) noexcept {
  if (this == &other) return *this;
  status_ = other.status_;
  valid_ = other.valid_;
  collection_ = std::move(other.collection_);
  index_ = other.index_;
  other.valid_ = false;
  other.index_ = 0;
  return *this;
}

Settings::~Settings() = default;

int Settings::Add(const unsigned& tag, const int& id, const void* data, int size) {
  if (!collection_) return status_ = kSettingsNoCollection;
  std::span<const std::uint8_t> bytes;
  if (!ItemBytes(data, size, bytes)) return status_ = kSettingsBadArgument;
  try {
    return status_ = collection_->Add(tag, id, bytes);
  } catch (const std::bad_alloc&) {
    return status_ = kSettingsNoMemory;
  }
}

int Settings::Get(const unsigned& tag, const int& id, void* data, int& size, bool fix) {
  // size is in-out: it holds the buffer's capacity on entry and the item's full size on return, or
  // 0 when there is no item.
  const int capacity = size;
  size = 0;
  if (!collection_) return status_ = kSettingsNoCollection;
  const SettingsItem* item = collection_->Find(tag, id);
  if (!item) return status_ = orlix::kSettingsItemNotFound;
  // Items never exceed int: Add takes an int size and unflattening refuses more.
  size = static_cast<int>(item->data.size());
  // A null buffer is a size query: size is set and nothing is copied.
  if (!data) return status_ = kSettingsOk;
  if (capacity < size) {
    // A buffer that is too small still gets the first `capacity` bytes. For example, a 10-byte
    // item into a 4-byte buffer copies 4 bytes, sets size to 10 and returns
    // kSettingsBufferTooSmall.
    if (capacity > 0) std::memcpy(data, item->data.data(), static_cast<std::size_t>(capacity));
    return status_ = kSettingsBufferTooSmall;
  }
  if (size > 0) std::memcpy(data, item->data.data(), item->data.size());
  // The bytes are swapped only with `fix`, and only in the caller's copy; the stored item stays as
  // it is.
  return status_ = fix ? FixEndianness(data, size) : kSettingsOk;
}

int Settings::FixEndianness(void* data, int size) const {
  bool foreign = false;
  // The byte order comes from a format item of exactly sizeof(long) bytes; a value at or above the
  // threshold marks data written in the other order.
  const SettingsItem* format =
      collection_->Find(orlix::kSettingsFormatTag, orlix::kSettingsFormatId);
  if (format && format->data.size() == sizeof(long)) {
    long value = 0;
    std::memcpy(&value, format->data.data(), sizeof value);
    foreign = value >= orlix::kSettingsForeignOrderThreshold;
  }
  auto* bytes = static_cast<std::uint8_t*>(data);
  // Only sizes 2, 4 and 70 have a known layout; any other size leaves the bytes unchanged and
  // returns kSettingsNoCollection.
  switch (size) {
    case 2:
    case 4:
      if (foreign) Reverse(bytes, static_cast<std::size_t>(size));
      return kSettingsOk;
    case 70:
      // A file record: a 16-bit volume then a 32-bit directory; the name after
      // them is text and stays as it is.
      if (foreign) {
        Reverse(bytes, 2);
        Reverse(bytes + 2, 4);
      }
      return kSettingsOk;
    default:
      return kSettingsNoCollection;
  }
}

int Settings::Set(const unsigned& tag, const int& id, const void* data, int size) {
  if (!collection_) return status_ = kSettingsNoCollection;
  std::span<const std::uint8_t> bytes;
  if (!ItemBytes(data, size, bytes)) return status_ = kSettingsBadArgument;
  try {
    return status_ = collection_->Replace(tag, id, bytes);
  } catch (const std::bad_alloc&) {
    return status_ = kSettingsNoMemory;
  }
}

int Settings::Remove(const unsigned& tag, const int& id) {
  if (!collection_) return status_ = kSettingsNoCollection;
  return status_ = collection_->Remove(tag, id);
}

int Settings::SetAttribute(const unsigned& tag, const int& id, const int& mask, const bool& on) {
  if (!collection_) return status_ = kSettingsNoCollection;
  // The int mask is reinterpreted as 32 bits, so a negative mask includes the high bit.
  return status_ = collection_->SetAttributes(tag, id, static_cast<std::uint32_t>(mask), on);
}

int Settings::Lock(const unsigned& tag, const int& id) {
  return SetAttribute(tag, id, static_cast<int>(orlix::kSettingsLockBit), true);
}

int Settings::Unlock(const unsigned& tag, const int& id) {
  return SetAttribute(tag, id, static_cast<int>(orlix::kSettingsLockBit), false);
}

int Settings::Describe(unsigned& tag, int& id, int& size, int& attributes) {
  // index_ counts from 1, so item index_ - 1 is the current one; First and Next keep it in range
  // before calling this.
  const SettingsItem* item = collection_->At(static_cast<std::size_t>(index_ - 1));
  tag = item->tag;
  id = item->id;
  size = static_cast<int>(item->data.size());
  attributes = static_cast<int>(item->attributes);
  return status_ = kSettingsOk;
}

int Settings::First(unsigned& tag, int& id, int& size, int& attributes) {
  tag = 0;
  id = 0;
  size = 0;
  attributes = 0;
  if (!collection_) return status_ = kSettingsNoCollection;
  // An empty collection leaves index_ unchanged.
  if (collection_->Count() == 0) return status_ = kSettingsEmpty;
  index_ = 1;
  return Describe(tag, id, size, attributes);
}

int Settings::Next(unsigned& tag, int& id, int& size, int& attributes) {
  tag = 0;
  id = 0;
  size = 0;
  attributes = 0;
  if (!collection_) return status_ = kSettingsNoCollection;
  const auto count = static_cast<std::int64_t>(collection_->Count());
  if (count == 0) return status_ = kSettingsEmpty;
  // Stay on the last item rather than counting on, so repeated calls keep
  // answering 1002 and an item added later is the next one.
  index_ = std::max<std::int64_t>(index_, 0) + 1;
  // Example with three items: First sets index 1, then Next gives 2 and 3, then 4 > 3 puts it back
  // to 3 and returns the end status.
  if (index_ > count) {
    index_ = count;
    return status_ = kSettingsEndOfItems;
  }
  return Describe(tag, id, size, attributes);
}

long Settings::Count() const {
  return collection_ ? static_cast<long>(collection_->Count()) : 0;
}

bool Settings::Empty() const { return Count() == 0; }

int Settings::GetSettingsHandle(orlix::SettingsHandle& out) {
  // The handle is emptied first, so a failure never leaves its old contents.
  out.clear();
  if (!collection_) return status_ = kSettingsNoCollection;
  try {
    return status_ = collection_->Flatten(out);
  } catch (const std::bad_alloc&) {
    // A fresh handle replaces whatever partial contents the failed flatten allocated.
    out = orlix::SettingsHandle();
    return status_ = kSettingsNoMemory;
  }
}

int Settings::Save(DataStream* stream) {
  if (!stream || !stream->IsUsable()) return status_ = kSettingsBadStream;
  if (!collection_) return status_ = kSettingsNoCollection;
  std::vector<std::uint8_t> bytes;
  try {
    // The whole collection is flattened in memory first, so the stream gets the single Write that
    // DataStream describes.
    if (int status = collection_->Flatten(bytes); status != kSettingsOk) return status_ = status;
  } catch (const std::bad_alloc&) {
    return status_ = kSettingsNoMemory;
  }
  if (!stream->Write(bytes.data(), bytes.size())) return status_ = kSettingsBadStream;
  return status_ = kSettingsOk;
}

int Settings::Read(DataStream* stream, unsigned long size) {
  if (!stream || !stream->IsUsable()) return status_ = kSettingsBadStream;
  if (!collection_) return status_ = kSettingsNoCollection;
  // A size of 0 means everything that remains; an empty stream then reads nothing and succeeds
  // without touching the collection.
  const unsigned long available = stream->Length();
  if (size == 0) size = available;
  if (size == 0) return status_ = kSettingsOk;
  // The cap is checked before the available length, so an oversized request counts as too large
  // even when the stream holds that much.
  if (size > orlix::kSettingsMaxFlattenedSize) return status_ = kSettingsTooLarge;
  if (size > available) return status_ = kSettingsBadStream;
  try {
    // The buffer is exactly `size` bytes, so Unflatten sees only those and anything after them
    // stays in the stream.
    std::vector<std::uint8_t> bytes(size);
    if (!stream->Read(bytes.data(), size)) return status_ = kSettingsBadStream;
    return status_ = collection_->Unflatten(bytes);
  } catch (const std::bad_alloc&) {
    return status_ = kSettingsNoMemory;
  }
}
