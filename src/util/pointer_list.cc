// PointerList: doubly linked list of not-owned pointers.
#include "util/pointer_list.h"

#include <utility>

// Takes over the whole chain and leaves `other` a valid empty list, since moving head_ nulls
// other.head_.
PointerList::PointerList(PointerList&& other) noexcept
    : head_(std::move(other.head_)), tail_(other.tail_), count_(other.count_) {
  other.tail_ = nullptr;
  other.count_ = 0;
}

PointerList& PointerList::operator=(PointerList&& other) noexcept {
  if (this != &other) {
    // Frees this list's own nodes first; their elements stay untouched.
    Clear();
    head_ = std::move(other.head_);
    tail_ = other.tail_;
    count_ = other.count_;
    other.tail_ = nullptr;
    other.count_ = 0;
  }
  return *this;
}

PointerListNode* PointerList::Append(void* data) { return InsertAfter(tail_, data); }

PointerListNode* PointerList::Prepend(void* data) { return InsertBefore(head_.get(), data); }

PointerListNode* PointerList::InsertAfter(PointerListNode* node, void* data) {
  // A null node means after the tail. On an empty list this falls through to InsertBefore, which
  // creates the first node.
  if (node == nullptr) node = tail_;
  if (node == nullptr) return InsertBefore(nullptr, data);
  std::unique_ptr<PointerListNode> fresh(new PointerListNode(data));
  PointerListNode* raw = fresh.get();
  raw->previous_ = node;
  // The new node takes ownership of node's successor before node takes ownership of the new node,
  // so no node is freed in between.
  raw->next_ = std::move(node->next_);
  if (raw->next_) {
    raw->next_->previous_ = raw;
  } else {
    tail_ = raw;
  }
  node->next_ = std::move(fresh);
  ++count_;
  return raw;
}

PointerListNode* PointerList::InsertBefore(PointerListNode* node, void* data) {
  if (node == nullptr) node = head_.get();
  std::unique_ptr<PointerListNode> fresh(new PointerListNode(data));
  PointerListNode* raw = fresh.get();
  if (node == nullptr) {  // empty list
    head_ = std::move(fresh);
    tail_ = raw;
  } else if (node->previous_ == nullptr) {
    raw->next_ = std::move(head_);
    raw->next_->previous_ = raw;
    head_ = std::move(fresh);
  } else {
    // For a middle insert, `before` hands its next_, which owns node, to the new node.
    PointerListNode* before = node->previous_;
    raw->previous_ = before;
    raw->next_ = std::move(before->next_);
    raw->next_->previous_ = raw;
    before->next_ = std::move(fresh);
  }
  ++count_;
  return raw;
}

PointerListNode* PointerList::Find(const void* data) const {
  for (PointerListNode* n = head_.get(); n != nullptr; n = n->Next()) {
    if (n->data_ == data) return n;
  }
  return nullptr;
}

long PointerList::IndexOf(const void* data) const {
  long i = 0;
  for (PointerListNode* n = head_.get(); n != nullptr; n = n->Next(), ++i) {
    if (n->data_ == data) return i;
  }
  return -1;
}

void* PointerList::At(std::size_t index) const {
  PointerListNode* n = head_.get();
  // Walks `index` steps. An index at or past Count() runs off the end and gives null, the same as
  // a stored null element.
  for (; n != nullptr && index > 0; --index) n = n->Next();
  return n ? n->data_ : nullptr;
}

bool PointerList::Remove(const void* data) {
  PointerListNode* node = Find(data);
  if (node == nullptr) return false;
  RemoveNode(node);
  return true;
}

PointerListNode* PointerList::RemoveNode(PointerListNode* node) {
  if (node == nullptr) return nullptr;
  PointerListNode* before = node->previous_;
  // owner is the unique_ptr holding `node`: its predecessor's next_, or head_ for the first node.
  std::unique_ptr<PointerListNode>& owner = before ? before->next_ : head_;
  // doomed keeps the node alive until its next_ moves into owner, then frees it when the function
  // returns.
  std::unique_ptr<PointerListNode> doomed = std::move(owner);
  owner = std::move(doomed->next_);
  if (owner) {
    owner->previous_ = before;
  } else {
    // Removing the last node makes its predecessor the tail, which is null for a one-node list.
    tail_ = before;
  }
  --count_;
  return owner.get();
}

void PointerList::Clear() {
  // Unlink iteratively: a long chain of unique_ptr destructors would recurse.
  while (head_) head_ = std::move(head_->next_);
  tail_ = nullptr;
  count_ = 0;
}
