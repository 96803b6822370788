// PointerList: a doubly linked list of untyped pointers that it does not own.
//
// All model collections are built on it; whoever uses a list names the owner
// of its elements. The list owns only its nodes. Two ways to walk it:
// PointerListIterator (a cursor with First/Next/Last/Previous, as the model
// code uses it) and begin()/end() for range-for.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>

class PointerList;

class PointerListNode {
 public:
  void* Data() const { return data_; }
  PointerListNode* Next() const { return next_.get(); }
  PointerListNode* Previous() const { return previous_; }

 private:
  friend class PointerList;
  explicit PointerListNode(void* data) : data_(data) {}

  void* data_;
  std::unique_ptr<PointerListNode> next_;
  PointerListNode* previous_ = nullptr;
};

class PointerList {
 public:
  PointerList() = default;
  ~PointerList() { Clear(); }
  PointerList(const PointerList&) = delete;
  PointerList& operator=(const PointerList&) = delete;
  PointerList(PointerList&& other) noexcept;
  PointerList& operator=(PointerList&& other) noexcept;

  // Adds `data` (null is allowed and stored like any pointer).
  PointerListNode* Append(void* data);
  PointerListNode* Prepend(void* data);
  // Inserts after/before `node`; a null node appends/prepends.
  PointerListNode* InsertAfter(PointerListNode* node, void* data);
  PointerListNode* InsertBefore(PointerListNode* node, void* data);

  // Removes the first node holding `data`; false when there is none.
  bool Remove(const void* data);
  // Removes `node` (which must belong to this list); returns the next node.
  PointerListNode* RemoveNode(PointerListNode* node);
  // Drops every node; the elements themselves are untouched.
  void Clear();

  bool Contains(const void* data) const { return Find(data) != nullptr; }
  PointerListNode* Find(const void* data) const;
  // Position of the first node holding `data`, or -1.
  long IndexOf(const void* data) const;
  // The element at `index`, or null when out of range.
  void* At(std::size_t index) const;

  std::size_t Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  PointerListNode* FirstNode() const { return head_.get(); }
  PointerListNode* LastNode() const { return tail_; }
  void* First() const { return head_ ? head_->data_ : nullptr; }
  void* Last() const { return tail_ ? tail_->data_ : nullptr; }

  class const_iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = void*;
    using difference_type = std::ptrdiff_t;
    using pointer = void* const*;
    using reference = void* const&;

    const_iterator() = default;
    const_iterator(const PointerList* list, PointerListNode* node) : list_(list), node_(node) {}
    reference operator*() const { return node_->data_; }
    const_iterator& operator++() { node_ = node_->Next(); return *this; }
    const_iterator operator++(int) { auto old = *this; ++*this; return old; }
    const_iterator& operator--() { node_ = node_ ? node_->Previous() : list_->tail_; return *this; }
    const_iterator operator--(int) { auto old = *this; --*this; return old; }
    bool operator==(const const_iterator& other) const { return node_ == other.node_; }

   private:
    const PointerList* list_ = nullptr;
    PointerListNode* node_ = nullptr;
  };
  const_iterator begin() const { return {this, head_.get()}; }
  const_iterator end() const { return {this, nullptr}; }

 private:
  std::unique_ptr<PointerListNode> head_;
  PointerListNode* tail_ = nullptr;
  std::size_t count_ = 0;
};

// A cursor over a PointerList. Removing the node under the cursor from the
// list invalidates the cursor; use PointerList::RemoveNode's result instead.
class PointerListIterator {
 public:
  explicit PointerListIterator(const PointerList& list) : list_(&list) {}
  // Each positions the cursor and returns its element (null at the end).
  void* First() { return Set(list_->FirstNode()); }
  void* Last() { return Set(list_->LastNode()); }
  void* Next() { return node_ ? Set(node_->Next()) : nullptr; }
  void* Previous() { return node_ ? Set(node_->Previous()) : nullptr; }
  void* Current() const { return node_ ? node_->Data() : nullptr; }
  PointerListNode* CurrentNode() const { return node_; }
  bool IsDone() const { return node_ == nullptr; }

 private:
  void* Set(PointerListNode* node) {
    node_ = node;
    return Current();
  }
  const PointerList* list_;
  PointerListNode* node_ = nullptr;
};

// The same cursor walking from the last element towards the first.
class PointerListReverseIterator {
 public:
  explicit PointerListReverseIterator(const PointerList& list) : it_(list) {}
  void* First() { return it_.Last(); }
  void* Next() { return it_.Previous(); }
  void* Current() const { return it_.Current(); }
  bool IsDone() const { return it_.IsDone(); }

 private:
  PointerListIterator it_;
};

namespace orlix {

// Range-for over a PointerList whose elements are all `T*`:
//   for (PPDXGroup* g : orlix::ListOf<PPDXGroup>(groups)) ...
template <class T>
class ListOf {
 public:
  explicit ListOf(const PointerList& list) : list_(list) {}
  class iterator {
   public:
    explicit iterator(PointerList::const_iterator it) : it_(it) {}
    T* operator*() const { return static_cast<T*>(*it_); }
    iterator& operator++() { ++it_; return *this; }
    bool operator==(const iterator& other) const { return it_ == other.it_; }

   private:
    PointerList::const_iterator it_;
  };
  iterator begin() const { return iterator(list_.begin()); }
  iterator end() const { return iterator(list_.end()); }

 private:
  const PointerList& list_;
};

}  // namespace orlix
