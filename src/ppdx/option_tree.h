// OptionTree: the option model's pages, groups, controls and shortcuts. It
// owns every element; the collections it hands out only point at them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/ppd_objects/ppdx_group.h"
#include "ppdx/ppd_objects/ppdx_groups.h"
#include "ppdx/ppd_objects/ppdx_shortcuts.h"
#include "ppdx/model_error_sink.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"

class TextConverter;
class UIConstraints;

namespace orlix {

// Parse option bits.
enum : uint32_t {
  kParseOrphans = 0x1,  // controls without a group stay in the model, no error
  kParseHidden = 0x2,   // elements not flagged True are created, invisible
};

class OptionTree {
 public:
  explicit OptionTree(uint32_t parseOptions = kParseOrphans | kParseHidden,
                      ModelErrorSink* errors = nullptr)
      : parseOptions_(parseOptions), errors_(errors) {}
  OptionTree(const OptionTree&) = delete;
  OptionTree& operator=(const OptionTree&) = delete;

  uint32_t ParseOptions() const { return parseOptions_; }
  bool ParseOrphans() const { return parseOptions_ & kParseOrphans; }
  bool ParseHidden() const { return parseOptions_ & kParseHidden; }
  void SetErrorSink(ModelErrorSink* errors) { errors_ = errors; }

  PPDXProperties& Properties() { return properties_; }
  PPDXGroups& Groups() { return groups_; }
  PPDXControls& Controls() { return controls_; }
  PPDXShortcuts& Shortcuts() { return shortcuts_; }

  // Takes ownership and appends to the page or group list.
  PPDXProperty* AddProperty(std::unique_ptr<PPDXProperty> page);
  template <class G>
  G* AddGroup(std::unique_ptr<G> group) {
    G* raw = group.get();
    owned_.push_back(std::move(group));
    groups_.Add(raw);
    return raw;
  }
  // Places a new control (takes ownership): into the roll-down `group`, or
  // the installable-options roll-down while inside it, or as an orphan;
  // records PPDErr_InvalidParent when a parent is required and the control
  // gets none while orphans are parsed.
  PPDXControl* SetupControl(PPDXGroup* group, std::unique_ptr<PPDXControl> control,
                            bool parentRequired);

  // Group names declared by *%KAVGroupName, kept while parsing.
  void AddGroupName(GroupNameRecord record) { groupNames_.push_back(std::move(record)); }
  const GroupNameRecord* FindGroupName(const char* keyword) const;
  // The existing group named `keyword`, or a new one made from its group
  // name; null when no group name declares it.
  PPDXGroup* FindAndCreateParent(const char* keyword);
  // Turns every declared but unused group name into a group (orphans only).
  void CollectOrphanGroups();
  void EmptyGroupNames() { groupNames_.clear(); }

  // *OpenGroup / *CloseGroup InstallableOptions: the roll-down is made
  // once; controls declared inside without a group of their own go into it.
  void CreateInstallableRollDown(std::string displayName);
  void SetInsideInstallableOptions(bool inside) { insideInstallable_ = inside; }
  void OpenInstallableOptions(std::string displayName) {
    CreateInstallableRollDown(std::move(displayName));
    insideInstallable_ = true;
  }
  void CloseInstallableOptions() { insideInstallable_ = false; }
  bool InsideInstallableOptions() const { return insideInstallable_; }
  PPDXRollDown* InstallableRollDown() const { return installable_; }

  // Shortcut keywords read so far; resolved once every control exists.
  void AddShortcutKeyword(std::string keyword) { shortcutKeywords_.push_back(std::move(keyword)); }
  void ResolveShortcuts();
  void EmptyShortcutKeywords() { shortcutKeywords_.clear(); }

  // Links elements rebuilt from stored settings to their parents by keyword.
  void ResolveHeirarchy();

  // The constraint store the controls report to (not owned).
  UIConstraints* GetUIConstraints() const { return store_; }
  void SetUIConstraints(UIConstraints* store) { store_ = store; }

  // Value access by keyword, for presets and stored settings. Keys are
  // control keywords with their '*', at most 40 characters, found exactly
  // among the controls the display options show.
  PPDXControl* GetPPDXControlForKey(const char* key);
  std::optional<std::string> CopyValueForKey(const char* key);
  void SetValueForKey(const char* key, const std::string& value);
  // Keyword -> preset value of every shown control that has one.
  std::map<std::string, std::string> CopyAllValues();
  // Sets every shown control with an entry, installable options excepted.
  void SetAllValues(const std::map<std::string, std::string>& values);
  // Whether choosing `option` for `keyword` collides with the current
  // choices. "SameAsPageSize" print sizes are asked as the page size they
  // stand for (CustomPrintSize when a custom page size was chosen).
  bool IsKVConstrained(const char* keyword, const char* option, bool customPageSizeChosen = false);

  // Creates a popup from server data in the group `groupKeyword`; null
  // without group keyword, display name or converter.
  PPDXPopupControl* PPDCreatePopupMenu(const char* groupKeyword, const char* keyword,
                                       const char* displayName, PopupItemList items,
                                       const char* defaultKeyword, TextConverter* converter);
  // Replaces the choices of an existing popup; false when it is no popup.
  bool PPDReconcilePopupMenu(const char* keyword, const char* displayName, PopupItemList items,
                             const char* defaultKeyword);

  // Adopts an element made elsewhere (restoring from settings).
  void Adopt(std::unique_ptr<PPDXElement> element) { owned_.push_back(std::move(element)); }

 private:
  void Report(int16_t code, const char* keyword, bool fatal) {
    if (errors_) errors_->AddModelError(code, keyword, fatal);
  }

  uint32_t parseOptions_;
  ModelErrorSink* errors_;  // not owned
  UIConstraints* store_ = nullptr;  // not owned
  // Declared first so that it is destroyed last: the collections below only
  // point into it.
  std::vector<std::unique_ptr<PPDXElement>> owned_;
  PPDXProperties properties_;
  PPDXGroups groups_;
  PPDXControls controls_;
  PPDXShortcuts shortcuts_;
  std::vector<GroupNameRecord> groupNames_;
  std::vector<std::string> shortcutKeywords_;
  bool insideInstallable_ = false;
  PPDXRollDown* installable_ = nullptr;
};

}  // namespace orlix
