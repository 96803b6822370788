// What the customization views need of the panel's quick-access tree and of
// the administrator's customization, as plain data and two questions, so the
// views do not depend on how the panel keeps them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orlix {

// A control or shortcut entry: display name and keyword (with its "*").
struct QuickAccessEntry {
  std::string displayName;
  std::string keyword;
  bool operator==(const QuickAccessEntry&) const = default;
};

struct QuickAccessGroup {
  std::string displayName;
  std::string keyword;
  std::vector<QuickAccessEntry> controls;
};

struct QuickAccessList {
  std::vector<QuickAccessGroup> groups;
  std::vector<QuickAccessEntry> shortcuts;
  // The control entry with `keyword`, or null.
  const QuickAccessEntry* FindControl(const std::string& keyword) const {
    for (const QuickAccessGroup& g : groups)
      for (const QuickAccessEntry& c : g.controls)
        if (c.keyword == keyword) return &c;
    return nullptr;
  }
};

// The administrator's customization as the views ask it; an unset question
// answers no.
struct PanelRules {
  std::function<bool(const char* keyword)> hides;
  std::function<bool(const char* keyword)> locks;
  bool Hides(const char* keyword) const { return hides && keyword && hides(keyword); }
  bool Locks(const char* keyword) const { return locks && keyword && locks(keyword); }
};

}  // namespace orlix
