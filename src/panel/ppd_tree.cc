/*
 * Fills and searches the quick-access tree, keeping each list within its cap and every stored
 * keyword within 63 bytes.
 */
#include "panel/ppd_tree.h"

namespace orlix {
namespace {
std::string Cut(const std::string& keyword) {
  // A 70-byte keyword keeps its first 63 bytes; the finders compare exactly, so a longer keyword
  // is found only when cut the same way.
  return keyword.size() > kTreeKeywordBytes ? keyword.substr(0, kTreeKeywordBytes) : keyword;
}
}  // namespace

bool PPDTree::AddGroup(const std::string& keyword, const std::string& name) {
  if (groups.size() >= kTreeMaxGroups) return false;
  groups.push_back(PPDTreeGroupNode{name, Cut(keyword), {}});
  return true;
}

// AddGroup's push_back can move the groups, so a group reference taken before it must not be used
// after.
bool PPDTree::AddControl(PPDTreeGroupNode& group, const std::string& keyword, const std::string& name) {
  if (group.controls.size() >= kTreeMaxControls) return false;
  group.controls.push_back(PPDTreeControlNode{name, Cut(keyword)});
  return true;
}

bool PPDTree::AddShortcut(const std::string& keyword, const std::string& name) {
  if (shortcuts.size() >= kTreeMaxShortcuts) return false;
  shortcuts.push_back(PPDTreeShortcutNode{name, Cut(keyword), 0});
  return true;
}

PPDTreeShortcutNode* PPDTree::FindShortcut(const std::string& keyword) {
  // Adding allows duplicate keywords; the first match in list order is answered.
  for (auto& s : shortcuts)
    if (s.keyword == keyword) return &s;
  return nullptr;
}

const PPDTreeControlNode* PPDTree::FindControl(const std::string& keyword) const {
  for (const auto& g : groups)
    for (const auto& c : g.controls)
      if (c.keyword == keyword) return &c;
  return nullptr;
}

}  // namespace orlix
