// Ordered, non-owning collections of groups and of property pages.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "ppdx/ppd_objects/keyword_index.h"

class PPDXGroup;
class PPDXProperty;

class PPDXGroups {
 public:
  void Add(PPDXGroup* group);
  void Empty();
  // Groups that First/Next return under the current display options.
  size_t Count() const;
  size_t TotalCount() const { return total_; }
  size_t OrphanCount() const { return orphans_; }
  size_t HiddenCount() const { return hidden_; }
  // First/Next skip groups the current display options do not show.
  PPDXGroup* First();
  PPDXGroup* Next();
  // First group whose keyword equals (exact) or contains `keyword`, over the
  // whole list whatever the display options; null when none.
  PPDXGroup* Find(const char* keyword, bool exact) const;
  const std::vector<PPDXGroup*>& All() const { return groups_; }

 private:
  std::vector<PPDXGroup*> groups_;
  // The first group of each keyword, for the exact Find the parser asks for
  // every control. Keys view the groups' own keywords, which never change.
  // Built once a lookup meets a list of kIndexFrom groups: each scroll pane
  // has a list of its own too, a few roll-downs long, where a walk costs
  // less than the index holds.
  static constexpr size_t kIndexFrom = 12;
  bool Indexed() const;
  mutable bool indexed_ = false;
  mutable KeywordIndex<PPDXGroup> byKeyword_;
  size_t cursor_ = 0;
  size_t total_ = 0;
  size_t orphans_ = 0;
  size_t hidden_ = 0;
};

class PPDXProperties {
 public:
  void Add(PPDXProperty* page) { pages_.push_back(page); }
  void Empty() { pages_.clear(); cursor_ = 0; }
  size_t Count() const { return pages_.size(); }
  PPDXProperty* First();
  PPDXProperty* Next();
  PPDXProperty* Find(const char* keyword, bool exact) const;
  const std::vector<PPDXProperty*>& All() const { return pages_; }

 private:
  std::vector<PPDXProperty*> pages_;
  size_t cursor_ = 0;
};
