// ItemConstraintList: append-only pair list of one trigger value.
#include "constraints/item_constraint_list.h"

#include <algorithm>

void ItemConstraintList::insert(long key, long value, ConstraintType /*type*/) {
  items_.emplace_back(key, value);
}

std::optional<KVPair> ItemConstraintList::operator[](long i) const {
  if (i < 0 || i >= size()) return std::nullopt;
  return items_[i];
}

ItemConstraintList ItemConstraintList::operator+(const ItemConstraintList& other) const {
  ItemConstraintList sum(*this);
  sum += other;
  return sum;
}

ItemConstraintList& ItemConstraintList::operator+=(const ItemConstraintList& other) {
  if (&other == this) {
    std::vector<KVPair> copy(items_);
    items_.insert(items_.end(), copy.begin(), copy.end());
  } else {
    items_.insert(items_.end(), other.items_.begin(), other.items_.end());
  }
  return *this;
}

bool ItemConstraintList::Contains(const KVPair& item) const {
  return std::find(items_.begin(), items_.end(), item) != items_.end();
}
