// KeyForest: choice indices by key index.
#include "constraints/key_forest.h"

void KeyForest::insert(long key, long value) {
  Choices& choices = choices_[key];
  // Most options have two to four choices: room for four at once spares
  // the growth steps 1, 2, 4.
  if (choices.empty()) choices.reserve(kFirstRoom);
  choices.push_back(value);
}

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
