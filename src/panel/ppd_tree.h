// PPDTree: the quick-access tree, the panel's model of what it shows:
// groups with their controls, and the shortcut list in pane order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orlix {

inline constexpr std::size_t kTreeMaxGroups = 30;
inline constexpr std::size_t kTreeMaxControls = 255;
inline constexpr std::size_t kTreeMaxShortcuts = 99;
inline constexpr std::size_t kTreeKeywordBytes = 63;

struct PPDTreeControlNode {
  std::string name;
  std::string keyword;
};

struct PPDTreeGroupNode {
  std::string name;
  std::string keyword;
  std::vector<PPDTreeControlNode> controls;
};

struct PPDTreeShortcutNode {
  std::string name;
  std::string keyword;
  int position = 0;  // 100 x (group index + 1) + index in the group; 0 until placed
};

struct PPDTree {
  std::vector<PPDTreeGroupNode> groups;
  std::vector<PPDTreeShortcutNode> shortcuts;

  void Clear() {
    groups.clear();
    shortcuts.clear();
  }
  // Each answers false and adds nothing when its list is full; keywords
  // are cut to 63 bytes.
  bool AddGroup(const std::string& keyword, const std::string& name);
  bool AddControl(PPDTreeGroupNode& group, const std::string& keyword, const std::string& name);
  bool AddShortcut(const std::string& keyword, const std::string& name);
  // The shortcut node with `keyword`, or null.
  PPDTreeShortcutNode* FindShortcut(const std::string& keyword);
  // The control node with `keyword` in any group, or null.
  const PPDTreeControlNode* FindControl(const std::string& keyword) const;
};

}  // namespace orlix
