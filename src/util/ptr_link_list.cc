// PtrLinkList: intrusive doubly linked list with 16-bit positions.
#include "util/ptr_link_list.h"

#include <limits>

PtrLink::~PtrLink() {
  // An element destroyed while linked unlinks itself, so its neighbours and the list's count keep
  // no dangling pointer.
  if (list_ != nullptr) list_->remove(this);
}

// The list never deletes its elements; it only unlinks them, which clears each element's list
// pointer.
PtrLinkList::~PtrLinkList() { removeAll(); }

bool PtrLinkList::append(PtrLink* link) { return insertAfter(last_, link); }

bool PtrLinkList::prepend(PtrLink* link) { return insertAfter(nullptr, link); }

bool PtrLinkList::insertAfter(PtrLink* at, PtrLink* link) {
  if (link == nullptr || link->list_ != nullptr) return false;
  if (at != nullptr && at->list_ != this) return false;
  // count_ is int16_t, so 32767 is the ceiling; one more element would overflow it.
  if (count_ == std::numeric_limits<int16_t>::max()) return false;
  // after is the node that will follow the new one: at's successor, or the old first node when
  // prepending. When it is null, the new link becomes last.
  PtrLink* after = at ? at->next_ : first_;
  link->previous_ = at;
  link->next_ = after;
  if (at) {
    at->next_ = link;
  } else {
    first_ = link;
  }
  if (after) {
    after->previous_ = link;
  } else {
    last_ = link;
  }
  link->list_ = this;
  ++count_;
  return true;
}

bool PtrLinkList::remove(PtrLink* link) {
  // Checking list_ refuses an element of another list, whose neighbours and count this list must
  // not touch.
  if (link == nullptr || link->list_ != this) return false;
  if (link->previous_) {
    link->previous_->next_ = link->next_;
  } else {
    first_ = link->next_;
  }
  if (link->next_) {
    link->next_->previous_ = link->previous_;
  } else {
    last_ = link->previous_;
  }
  link->next_ = link->previous_ = nullptr;
  link->list_ = nullptr;
  --count_;
  return true;
}

void PtrLinkList::removeAll() {
  while (first_ != nullptr) remove(first_);
}

PtrLink* PtrLinkList::index(int16_t n) const {
  if (n < 0 || n >= count_) return nullptr;
  PtrLink* link = first_;
  while (n-- > 0) link = link->next_;
  return link;
}

int16_t PtrLinkList::indexOf(const PtrLink* link) const {
  int16_t i = 0;
  for (const PtrLink* l = first_; l != nullptr; l = l->next_, ++i) {
    if (l == link) return i;
  }
  return -1;
}
