// ItemConstraintList: append-only pair list of one trigger value.
#include "constraints/item_constraint_list.h"

#include <algorithm>

void ItemConstraintList::insert(long key, long value, ConstraintType /*type*/) {
  insert(KVPair{key, value});
}

void ItemConstraintList::insert(const KVPair& item) {
  // The first two pairs sit inline; the third moves both to heap_ and appends, after which items()
  // reads heap_ alone and inline_ is left stale.
  if (heap_.empty() && inlineCount_ < kInlinePairs) {
    inline_[inlineCount_++] = item;
    return;
  }
  if (heap_.empty()) {
    heap_.reserve(2 * kInlinePairs);
    // Reaching here with heap_ empty means inline_ is full, so all of it is copied.
    heap_.assign(inline_.begin(), inline_.end());
  }
  heap_.push_back(item);
}

std::optional<KVPair> ItemConstraintList::operator[](long i) const {
  if (i < 0 || i >= size()) return std::nullopt;
  return items()[static_cast<std::size_t>(i)];
}

ItemConstraintList ItemConstraintList::operator+(const ItemConstraintList& other) const {
  // The sum keeps this list's owner.
  ItemConstraintList sum(*this);
  sum += other;
  return sum;
}

ItemConstraintList& ItemConstraintList::operator+=(const ItemConstraintList& other) {
  if (&other == this) {
    // Appending would move the very pairs it reads.
    ItemConstraintList copy(other);
    return *this += copy;
  }
  for (const KVPair& item : other.items()) insert(item);
  return *this;
}

bool ItemConstraintList::Contains(const KVPair& item) const {
  std::span<const KVPair> pairs = items();
  // A linear scan; duplicates make no difference to the answer.
  return std::find(pairs.begin(), pairs.end(), item) != pairs.end();
}
