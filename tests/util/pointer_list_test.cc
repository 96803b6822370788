/*
 * Tests PointerList, which stores untyped pointers in nodes walkable in both directions, and
 * PtrLinkList, whose elements derive from PtrLink and carry their own link. Checks cover insertion
 * at either end and before a node, indexed lookup, removal while walking, move construction, and a
 * typed range view. They also check that destroying either an element or the list detaches the
 * two.
 */
#include "util/pointer_list.h"
#include "util/ptr_link_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every entry in these tests points at an int, so each one is read back as one.
std::vector<int> Values(const PointerList& list) {
  std::vector<int> out;
  for (void* p : list) out.push_back(*static_cast<int*>(p));
  return out;
}

TEST(PointerList, InsertRemoveAndWalkBothWays) {
  int a = 1, b = 2, c = 3, d = 4;
  PointerList list;
  list.Append(&b);
  list.Prepend(&a);
  PointerListNode* last = list.Append(&d);
  // c goes before the node that Append returned for d, giving 1 2 3 4.
  list.InsertBefore(last, &c);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(list.Count(), 4u);
  EXPECT_EQ(list.IndexOf(&c), 2);
  EXPECT_EQ(list.At(3), &d);
  // An index one past the last entry yields nullptr, not an error.
  EXPECT_EQ(list.At(4), nullptr);

  PointerListReverseIterator back(list);
  std::vector<int> reversed;
  for (void* p = back.First(); p != nullptr; p = back.Next()) reversed.push_back(*static_cast<int*>(p));
  EXPECT_EQ(reversed, (std::vector<int>{4, 3, 2, 1}));

  EXPECT_TRUE(list.Remove(&a));   // head
  EXPECT_TRUE(list.Remove(&d));   // tail
  EXPECT_FALSE(list.Remove(&d));
  EXPECT_EQ(Values(list), (std::vector<int>{2, 3}));
  EXPECT_EQ(list.First(), &b);
  EXPECT_EQ(list.Last(), &c);
  // After both ends are removed, the two remaining nodes must point at each other.
  EXPECT_EQ(list.LastNode()->Previous(), list.FirstNode());
}

TEST(PointerList, RemoveNodeWhileIterating) {
  int v[5] = {0, 1, 2, 3, 4};
  PointerList list;
  for (int& x : v) list.Append(&x);
  for (PointerListNode* n = list.FirstNode(); n != nullptr;) {
    // RemoveNode returns the following node, so the walk never touches a removed node. The odd
    // values 1 and 3 are dropped.
    n = (*static_cast<int*>(n->Data()) % 2) ? list.RemoveNode(n) : n->Next();
  }
  EXPECT_EQ(Values(list), (std::vector<int>{0, 2, 4}));
  PointerListIterator it(list);
  // A new iterator has no current entry until First is called.
  EXPECT_EQ(it.Current(), nullptr);
  EXPECT_EQ(it.First(), &v[0]);
  EXPECT_EQ(it.Next(), &v[2]);
  EXPECT_EQ(it.Next(), &v[4]);
  EXPECT_EQ(it.Next(), nullptr);
  EXPECT_TRUE(it.IsDone());
}

TEST(PointerList, LongListClearsWithoutRecursion) {
  PointerList list;
  // Builds 200000 nodes. After the move, the source list must be empty and the new list must hold
  // all of them.
  for (int i = 0; i < 200000; ++i) list.Append(nullptr);
  EXPECT_EQ(list.Count(), 200000u);
  PointerList moved(std::move(list));
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(moved.Count(), 200000u);
}

TEST(PointerList, TypedRangeFor) {
  int a = 5, b = 6;
  PointerList list;
  list.Append(&a);
  list.Append(&b);
  int sum = 0;
  // ListOf<int> hands out each entry as int*, so 5 + 6 sums to 11.
  for (int* p : orlix::ListOf<int>(list)) sum += *p;
  EXPECT_EQ(sum, 11);
}

struct Entry : PtrLink {
  explicit Entry(int v) : value(v) {}
  int value;
};

TEST(PtrLinkList, IndexAndUnlinkOnDestruction) {
  PtrLinkList list;
  Entry a(1), c(3);
  EXPECT_TRUE(list.append(&a));
  EXPECT_TRUE(list.append(&c));
  // An element already in a list cannot be appended again.
  EXPECT_FALSE(list.append(&a));  // already linked
  {
    Entry b(2);
    EXPECT_TRUE(list.insertAfter(&a, &b));
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(static_cast<Entry*>(list.index(1))->value, 2);
    EXPECT_EQ(list.indexOf(&c), 2);
  }
  // b went out of scope, and its destruction unlinked it, so the count is back to 2.
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.index(1), &c);
  EXPECT_EQ(list.index(2), nullptr);
  // A negative index yields nullptr, like one past the end.
  EXPECT_EQ(list.index(-1), nullptr);
  EXPECT_EQ(c.previous(), &a);
  EXPECT_TRUE(list.remove(&a));
  EXPECT_EQ(list.first(), &c);
  // Removing an element clears its list back-pointer.
  EXPECT_EQ(a.list(), nullptr);
}

TEST(PtrLinkList, ListDestructionUnlinksElements) {
  Entry a(1);
  {
    PtrLinkList list;
    list.prepend(&a);
  }
  // Destroying the list detaches a, so a is free to join another list.
  EXPECT_EQ(a.list(), nullptr);
  PtrLinkList other;
  EXPECT_TRUE(other.append(&a));
}

}  // namespace
