// Value access by keyword on the option model, and popups made from server data.
#include <cstring>

#include "ppdx/constraint_link.h"
#include "ppdx/option_tree.h"
#include "ppdx/text_converter.h"

namespace orlix {

PPDXControl* OptionTree::GetPPDXControlForKey(const char* key) {
  if (!key) return nullptr;
  // Bytes at or above 0x80 are dropped and at most 40 kept bytes are used, e.g. "*Pagé" (é as two
  // UTF-8 bytes) is looked up as "*Pag".
  std::string ascii;
  for (const char* p = key; *p && ascii.size() < 40; ++p)
    if (static_cast<unsigned char>(*p) < 0x80) ascii.push_back(*p);
  return controls_.Find(ascii.c_str(), true);
}

std::optional<std::string> OptionTree::CopyValueForKey(const char* key) {
  PPDXControl* c = GetPPDXControlForKey(key);
  // Nullopt both when no control has the key and when the control has no preset value.
  return c ? c->CopyPresetValueString() : std::nullopt;
}

void OptionTree::SetValueForKey(const char* key, const std::string& value) {
  if (PPDXControl* c = GetPPDXControlForKey(key)) c->SetPresetValueString(value);
}

std::map<std::string, std::string> OptionTree::CopyAllValues() {
  std::map<std::string, std::string> values;
  for (PPDXControl* c = controls_.First(); c; c = controls_.Next()) {
    std::optional<std::string> v = c->CopyPresetValueString();
    // Controls without keyword or value are left out; a keyword seen twice keeps the later value.
    if (c->Keyword() && v) values[c->Keyword()] = *v;
  }
  return values;
}

void OptionTree::SetAllValues(const std::map<std::string, std::string>& values) {
  for (PPDXControl* c = controls_.First(); c; c = controls_.Next()) {
    // Installable options are never set from the map, even when it has an entry for them.
    if (!c->Keyword() || c->IsInstallableOption()) continue;
    auto it = values.find(c->Keyword());
    if (it != values.end()) c->SetPresetValueString(it->second);
  }
}

bool OptionTree::IsKVConstrained(const char* keyword, const char* option, bool customPageSizeChosen) {
  if (!keyword || !option) return false;
  PPDXPopupControl* printSize = controls_.FindPopup("*VXPrintSize", true);
  PPDXPopupControl* pageSize = controls_.FindPopup("*PageSize", true);
  std::string pageSizeValue;
  // The page size keyword is cut to 49 characters; it stays empty without a page size popup or
  // current item.
  if (pageSize && pageSize->CurrentItem()) pageSizeValue = std::string(pageSize->CurrentItem()->keyword().substr(0, 49));

  const char* asked = option;
  // Example: page size "A4" and option "SameAsPageSize" asks for "A4"; without a current page size
  // the option is asked as it stands.
  if (!std::strcmp(option, "SameAsPageSize") && !pageSizeValue.empty()) asked = pageSizeValue.c_str();

  // While the print size follows the page size, the store is told the page
  // size it stands for, and told back afterwards.
  bool translated = printSize && printSize->CurrentItem() &&
                    printSize->CurrentItem()->keyword() == "SameAsPageSize";
  // Example: print size on SameAsPageSize, page size A4, no custom size: the store gets
  // *VXPrintSize=A4 for the query, then SameAsPageSize again, so its state is as before.
  if (translated) {
    std::string stand = customPageSizeChosen ? "CustomPrintSize" : pageSizeValue;
    ConstraintUpdate(store_, "*VXPrintSize", stand.c_str());
  }
  bool constrained = ConstraintQuery(store_, keyword, asked);
  if (translated) ConstraintUpdate(store_, "*VXPrintSize", "SameAsPageSize");
  return constrained;
}

PPDXPopupControl* OptionTree::PPDCreatePopupMenu(const char* groupKeyword, const char* keyword,
                                                 const char* displayName, PopupItemList items,
                                                 const char* defaultKeyword,
                                                 TextConverter* converter) {
  if (!groupKeyword || !displayName || !converter) return nullptr;
  // The group name is recorded on every call; FindGroupName returns the first record of a keyword.
  AddGroupName({groupKeyword, converter->ConvertToCFString(groupKeyword), true});
  // Only an existing group is found here; when none exists, SetupControl gets null and either uses
  // the installable roll-down or reports InvalidParent.
  PPDXGroup* group = groups_.Find(groupKeyword, true);
  auto popup = std::make_unique<PPDXPopupControl>(keyword, displayName, std::vector<std::string>{},
                                                  true, false, false, std::move(items),
                                                  defaultKeyword, store_);
  return static_cast<PPDXPopupControl*>(SetupControl(group, std::move(popup), true));
}

bool OptionTree::PPDReconcilePopupMenu(const char* keyword, const char* displayName,
                                       PopupItemList items, const char* defaultKeyword) {
  CNTL_TYPE type = kCntlNone;
  // Find reports the control's type; a missing control or one of another type gives false and
  // changes nothing.
  PPDXControl* c = controls_.Find(keyword, &type, true);
  if (!c || type != kCntlPopup) return false;
  return static_cast<PPDXPopupControl*>(c)->Rebuild(displayName ? displayName : "", std::move(items),
                                                    defaultKeyword);
}

}  // namespace orlix
