/*
 * Builds the option tree while a PPD is read. Each Add or Setup call moves the element into owned_
 * and puts a raw pointer into the matching keyword collection, so the collections never own
 * anything. Controls go into a roll-down as they arrive. Group names, shortcut keywords and the
 * parent keywords of restored elements are kept as text. They become links only through the later
 * calls (FindAndCreateParent, CollectOrphanGroups, ResolveShortcuts, ResolveHeirarchy), once the
 * elements they name exist.
 */
#include "ppdx/option_tree.h"

#include <cstring>

#include "ppdx/ppdx_errors.h"

namespace orlix {

PPDXProperty* OptionTree::AddProperty(std::unique_ptr<PPDXProperty> page) {
  // The pointer is taken before the move; moving the unique_ptr into owned_ leaves the page where
  // it is, so raw stays valid for properties_ and the caller.
  PPDXProperty* raw = page.get();
  owned_.push_back(std::move(page));
  properties_.Add(raw);
  return raw;
}

PPDXControl* OptionTree::SetupControl(PPDXGroup* group, std::unique_ptr<PPDXControl> control,
                                      bool parentRequired) {
  // A null control gives null and records no error.
  if (!control) return nullptr;
  PPDXControl* raw = control.get();
  owned_.push_back(std::move(control));
  // A given group always wins; the installable roll-down is used only when no group is passed,
  // parsing is inside InstallableOptions and the roll-down exists.
  if (!group && insideInstallable_ && installable_) group = installable_;
  auto* rollDown = dynamic_cast<PPDXRollDown*>(group);
  if (rollDown) {
    raw->SetParent(rollDown);
    rollDown->Controls().Add(raw);
  } else if (parentRequired && (group || ParseOrphans())) {
    Report(PPDErr_InvalidParent, raw->Keyword(), false);
  }
  // Every non-null control lands in controls_, parented or not.
  controls_.Add(raw);
  return raw;
}

const GroupNameRecord* OptionTree::FindGroupName(const char* keyword) const {
  if (!keyword) return nullptr;
  const std::string_view wanted(keyword);  // measured once, not per record
  for (const GroupNameRecord& g : groupNames_)
    if (g.keyword == wanted) return &g;
  return nullptr;
}

PPDXGroup* OptionTree::FindAndCreateParent(const char* keyword) {
  const GroupNameRecord* record = FindGroupName(keyword);
  if (!record) return nullptr;
  // An existing group is returned first, so repeated calls make no second group of the same
  // keyword.
  if (PPDXGroup* existing = groups_.Find(keyword, true)) return existing;
  return AddGroup(std::make_unique<PPDXGroup>(record->keyword.c_str(), record->displayName,
                                              record->visible));
}

void OptionTree::CollectOrphanGroups() {
  if (!ParseOrphans()) return;
  for (const GroupNameRecord& g : groupNames_)
    if (!groups_.Find(g.keyword.c_str(), true))
      AddGroup(std::make_unique<PPDXGroup>(g.keyword.c_str(), g.displayName, g.visible));
}

void OptionTree::CreateInstallableRollDown(std::string displayName) {
  // A second call keeps the first roll-down and its display name.
  if (installable_) return;
  installable_ = AddGroup(std::make_unique<PPDXRollDown>("InstallableOptions", std::move(displayName), true));
}

void OptionTree::ResolveShortcuts() {
  std::vector<PPDXControl*> found;
  // A keyword without control is reported but not fatal and is skipped; the rest keep the order in
  // which they were read.
  for (const std::string& keyword : shortcutKeywords_) {
    if (PPDXControl* c = controls_.Find(keyword.c_str(), true))
      found.push_back(c);
    else
      Report(PPDErr_BadShortcut, keyword.c_str(), false);
  }
  shortcuts_ = PPDXShortcuts(std::move(found));
}

void OptionTree::ResolveHeirarchy() {
  for (PPDXGroup* g : groups_.All()) {
    const std::string* parentKeyword = g->ParentKeyword();
    if (parentKeyword) {
      // Scroll panes hang from pages and roll-downs from scroll panes; a parent keyword that names
      // nothing, or the wrong kind, leaves the element unparented without error.
      if (auto* pane = dynamic_cast<PPDXScrollPane*>(g)) {
        if (PPDXProperty* page = properties_.Find(parentKeyword->c_str(), true)) {
          pane->SetParent(page);
          page->SetScrollDown(pane);
        }
      } else if (auto* rollDown = dynamic_cast<PPDXRollDown*>(g)) {
        if (auto* pane = dynamic_cast<PPDXScrollPane*>(groups_.Find(parentKeyword->c_str(), true))) {
          rollDown->SetParent(pane);
          pane->RollDowns().Add(rollDown);
        }
      }
    }
    // Released whether or not a link was made, so a second run links nothing further.
    g->ReleaseParentKeyword();
  }
  // Controls attach only to roll-downs; groups are done first.
  for (PPDXControl* c : controls_.All()) {
    const std::string* parentKeyword = c->ParentKeyword();
    if (parentKeyword) {
      if (auto* rollDown = dynamic_cast<PPDXRollDown*>(groups_.Find(parentKeyword->c_str(), true))) {
        c->SetParent(rollDown);
        rollDown->Controls().Add(c);
      }
    }
    c->ReleaseParentKeyword();
  }
}

}  // namespace orlix
