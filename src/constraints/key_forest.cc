// KeyForest: choice indices by key index, in one pooled array.
#include "constraints/key_forest.h"

void KeyForest::insert(long key, long value) {
  Run& run = runs_[key];
  if (run.count == 0 || run.start + run.count != values_.size()) {
    // A new key, or one whose run others followed: its run moves to the end.
    std::size_t start = values_.size();
    values_.reserve(start + run.count + 1);
    for (std::size_t i = 0; i < run.count; ++i) values_.push_back(values_[run.start + i]);
    run.start = start;
  }
  values_.push_back(value);
  ++run.count;
}

std::optional<KeyForest::Choices> KeyForest::GetItems(long key) const {
  auto it = runs_.find(key);
  if (it == runs_.end()) return std::nullopt;
  return Choices(values_.data() + it->second.start, it->second.count);
}

KVCache KeyForest::GetKeys() const {
  KVCache pairs;
  for (const auto& [key, run] : runs_) {
    for (std::size_t i = 0; i < run.count; ++i) pairs.add({key, values_[run.start + i]});
  }
  return pairs;
}

void KeyForest::clear() {
  values_.clear();
  runs_.clear();
}

void KeyForest::reserve(std::size_t keys, std::size_t choices) {
  runs_.reserve(keys);
  values_.reserve(choices);
}
