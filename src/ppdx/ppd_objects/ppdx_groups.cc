/*
 * Keeps ordered, non-owning lists of groups and of property pages. PPDXGroups counts totals,
 * orphans and hidden groups as they are added, and builds an exact-keyword index only once a
 * lookup meets a list of at least kIndexFrom entries. First and Next share one cursor and ask
 * orlix::DisplayOptions on every call, so what they return follows the options in force at that
 * moment. Find ignores the display options and searches every group; PPDXProperties walks its
 * pages without any filter.
 */
#include "ppdx/ppd_objects/ppdx_groups.h"

#include <cstring>

#include "ppdx/model_options.h"
#include "ppdx/ppd_objects/ppdx_group.h"

namespace {
// Returns the first element in list order that matches, or null when `keyword` is null or nothing
// matches. Elements with a null keyword are skipped.
template <class T>
T* FindByKeyword(const std::vector<T*>& list, const char* keyword, bool exact) {
  if (!keyword) return nullptr;
  const std::string_view wanted(keyword);  // measured once, not per element
  for (T* e : list) {
    const char* k = e->Keyword();
    if (!k) continue;
    // An exact match compares views, so length and bytes must both agree. Otherwise any substring
    // matches, so "Size" finds "*PageSize".
    if (exact ? e->KeywordView() == wanted : std::strstr(k, keyword) != nullptr) return e;
  }
  return nullptr;
}
}  // namespace

void PPDXGroups::Add(PPDXGroup* group) {
  if (!group) return;
  // A scroll pane's list holds a few roll-downs; the allocator's smallest
  // block holds three pointers anyway.
  if (groups_.capacity() == 0) groups_.reserve(3);
  groups_.push_back(group);
  // Once the index exists, later groups are added to it too. TryEmplace keeps the earlier group
  // for a repeated keyword, which is the same group a linear walk would find first.
  if (indexed_ && group->Keyword()) byKeyword_.TryEmplace(group->KeywordView(), group);
  // These counters ignore the display options and are reset only by Empty.
  ++total_;
  if (group->IsOrphan()) ++orphans_;
  if (!group->IsVisible()) ++hidden_;
}

bool PPDXGroups::Indexed() const {
  // Built lazily and at most once. A scroll pane with five roll-downs never gets an index, while
  // the twelfth group turns it on at the next exact Find. The members are mutable so that a const
  // Find can build it.
  if (!indexed_ && groups_.size() >= kIndexFrom) {
    indexed_ = true;
    byKeyword_.Reserve(groups_.size());
    for (PPDXGroup* group : groups_)
      if (group->Keyword()) byKeyword_.TryEmplace(group->KeywordView(), group);
  }
  return indexed_;
}

void PPDXGroups::Empty() {
  groups_.clear();
  byKeyword_.Clear();
  // Dropping the flag makes a refilled list walk again until it reaches kIndexFrom entries.
  indexed_ = false;
  cursor_ = 0;
  total_ = orphans_ = hidden_ = 0;
}

size_t PPDXGroups::Count() const {
  // Re-filtered on every call, so Count matches what First/Next yield only while the options stay
  // the same.
  int options = orlix::DisplayOptions();
  size_t n = 0;
  for (PPDXGroup* g : groups_)
    if (g->OkayToDisplay(options)) ++n;
  return n;
}

PPDXGroup* PPDXGroups::First() {
  cursor_ = 0;
  return Next();
}

PPDXGroup* PPDXGroups::Next() {
  int options = orlix::DisplayOptions();
  while (cursor_ < groups_.size()) {
    // The cursor moves past hidden groups too, so a later Next resumes after them.
    PPDXGroup* g = groups_[cursor_++];
    if (g->OkayToDisplay(options)) return g;
  }
  return nullptr;
}

PPDXGroup* PPDXGroups::Find(const char* keyword, bool exact) const {
  // The index holds the first group of each keyword, so this gives the same answer as the walk
  // below.
  if (exact && keyword && Indexed()) {
    return byKeyword_.Find(keyword);
  }
  return FindByKeyword(groups_, keyword, exact);
}

PPDXProperty* PPDXProperties::First() {
  cursor_ = 0;
  return Next();
}

// Unlike the groups' Next, nothing is skipped here.
PPDXProperty* PPDXProperties::Next() { return cursor_ < pages_.size() ? pages_[cursor_++] : nullptr; }

PPDXProperty* PPDXProperties::Find(const char* keyword, bool exact) const {
  return FindByKeyword(pages_, keyword, exact);
}
