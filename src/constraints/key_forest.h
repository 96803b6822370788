// KeyForest: the choices of each option key, by index.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "constraints/index_map.h"
#include "constraints/kv_cache.h"

class KeyForest {
 public:
  using Choices = std::span<const long>;

  // Appends value to the key's choices (duplicates are kept).
  void insert(long key, long value);
  // The key's choices in insertion order, or nothing for an unknown key.
  // Valid until the next insert.
  std::optional<Choices> GetItems(long key) const;
  // Every (key, value) pair, keys ascending, values in insertion order.
  KVCache GetKeys() const;
  void clear();
  // Room for `keys` keys with `choices` choices in all, without moving.
  void reserve(std::size_t keys, std::size_t choices);

 private:
  // Where a key's choices lie in values_.
  struct Run {
    std::size_t start = 0;
    std::size_t count = 0;
  };

  // Every key's choices, one run after another, instead of an array per
  // key: a control declares its choices together, so its run grows at the
  // end. A key that gets a choice once other keys have followed it has its
  // run copied to the end first (the old place stays unused).
  std::vector<long> values_;
  IndexMap<Run> runs_;  // by key
};
