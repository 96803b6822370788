// KeyForest: the choices of each option key, by index.
#pragma once

#include <vector>

#include "constraints/index_map.h"
#include "constraints/kv_cache.h"

class KeyForest {
 public:
  using Choices = std::vector<long>;

  // Appends value to the key's choices (duplicates are kept).
  void insert(long key, long value);
  // The key's choices in insertion order, or null for an unknown key. Valid
  // until a key is added.
  const Choices* GetItems(long key) const;
  // Every (key, value) pair, keys ascending, values in insertion order.
  KVCache GetKeys() const;
  void clear() { choices_.clear(); }
  // Room for `keys` keys without moving the map.
  void reserve(std::size_t keys) { choices_.reserve(keys); }

 private:
  static constexpr std::size_t kFirstRoom = 4;
  IndexMap<Choices> choices_;  // by key
};
