// PtrLinkList: an intrusive doubly linked list used by the panel side.
//
// Elements derive from PtrLink and carry their own links, so an element is in
// at most one list at a time. The list never owns its elements: destroying
// the list unlinks them, and destroying a linked element unlinks it first.
// Positions are 16-bit, as the panel code counts them.
#pragma once

#include <cstdint>

class PtrLinkList;

class PtrLink {
 public:
  PtrLink() = default;
  virtual ~PtrLink();
  PtrLink(const PtrLink&) = delete;
  PtrLink& operator=(const PtrLink&) = delete;

  PtrLink* next() const { return next_; }
  PtrLink* previous() const { return previous_; }
  // The list this element is in, or null.
  PtrLinkList* list() const { return list_; }

 private:
  friend class PtrLinkList;
  PtrLink* next_ = nullptr;
  PtrLink* previous_ = nullptr;
  PtrLinkList* list_ = nullptr;
};

class PtrLinkList {
 public:
  PtrLinkList() = default;
  virtual ~PtrLinkList();
  PtrLinkList(const PtrLinkList&) = delete;
  PtrLinkList& operator=(const PtrLinkList&) = delete;

  // Each returns false (and changes nothing) for a null element, an element
  // already in a list, or a full list (32767 elements).
  bool append(PtrLink* link);
  bool prepend(PtrLink* link);
  // Inserts after `at` (which must be in this list; null prepends).
  bool insertAfter(PtrLink* at, PtrLink* link);
  // Unlinks `link` when it is in this list.
  bool remove(PtrLink* link);
  // Unlinks every element.
  void removeAll();

  PtrLink* first() const { return first_; }
  PtrLink* last() const { return last_; }
  int16_t count() const { return count_; }
  bool isEmpty() const { return count_ == 0; }
  // The element at position n (0-based), or null when n is out of range.
  PtrLink* index(int16_t n) const;
  // Position of `link` in this list, or -1.
  int16_t indexOf(const PtrLink* link) const;

 private:
  PtrLink* first_ = nullptr;
  PtrLink* last_ = nullptr;
  int16_t count_ = 0;
};
