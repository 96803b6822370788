// KeywordIndex: the element lists' lookup by keyword. The keys view the
// elements' own keywords, which never change while they are listed. One
// flat array of slots, searched from the key's hash onwards: adding an entry
// allocates nothing until the table grows, and a lookup reads one or two
// neighbouring slots instead of following a chain of nodes (a large model
// indexes thousands of controls, and the parser asks for each one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

template <typename T>
class KeywordIndex {
 public:
  // Where the value of `key` is kept (the value may be null), or null when
  // `key` is not listed.
  T* const* Lookup(std::string_view key) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[SlotOf(key, Hash(key))];
    return slot.used ? &slot.value : nullptr;
  }
  // The value of `key`, or null when it is not listed.
  T* Find(std::string_view key) const {
    T* const* value = Lookup(key);
    return value ? *value : nullptr;
  }
  bool Contains(std::string_view key) const { return Lookup(key) != nullptr; }
  // Lists `key` with `value` unless it is listed already. Returns the value
  // stored under the key (the caller may change it) and whether it was added.
  std::pair<T**, bool> TryEmplace(std::string_view key, T* value) {
    if ((count_ + 1) * 2 > slots_.size()) Grow(count_ + 1);
    const std::uint32_t hash = Hash(key);
    Slot& slot = slots_[SlotOf(key, hash)];
    if (slot.used) return {&slot.value, false};
    slot = Slot{key, value, hash, true};
    ++count_;
    return {&slot.value, true};
  }
  // Room for `count` keys without growing.
  void Reserve(std::size_t count) {
    if (count * 2 > slots_.size()) Grow(count);
  }
  void Clear() {
    slots_.clear();
    count_ = 0;
  }
  std::size_t Size() const { return count_; }

 private:
  // 32 bytes: the key's hash is kept (32 bits are plenty for a table of a
  // few thousand) so that most mismatches need no look at the keys.
  struct Slot {
    std::string_view key;
    T* value = nullptr;
    std::uint32_t hash = 0;
    bool used = false;
  };

  static std::uint32_t Hash(std::string_view key) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
  }

  // Where `key` is, or the free slot where it would go (the table has
  // slots). At most half the slots are used, so a free one ends the search.
  std::size_t SlotOf(std::string_view key, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (!slot.used || (slot.hash == hash && slot.key == key)) return i;
    }
  }

  // A power of two at least twice `count` (and 64), the entries moved over.
  void Grow(std::size_t count) {
    std::size_t size = 64;
    while (size < count * 2) size *= 2;
    std::vector<Slot> old(size);
    old.swap(slots_);
    const std::size_t mask = size - 1;
    for (const Slot& slot : old) {
      if (!slot.used) continue;
      std::size_t i = slot.hash & mask;
      while (slots_[i].used) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};
