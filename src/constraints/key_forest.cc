// KeyForest: ordered map from key index to its choice indices.
#include "constraints/key_forest.h"

void KeyForest::insert(long key, long value) { choices_[key].push_back(value); }

const KeyForest::Choices* KeyForest::GetItems(long key) const {
  auto it = choices_.find(key);
  return it == choices_.end() ? nullptr : &it->second;
}

KVCache KeyForest::GetKeys() const {
  KVCache pairs;
  for (const auto& [key, values] : choices_) {
    for (long value : values) pairs.add({key, value});
  }
  return pairs;
}
