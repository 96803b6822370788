// Saving pages, groups and the element base into a Settings container, and
// rebuilding them from it.
#include "ppdx/model_settings_items.h"
#include "ppdx/ppd_objects/ppdx_element.h"
#include "ppdx/ppd_objects/ppdx_group.h"

using namespace orlix::model_items;

// Missing keyword or name items give empty strings, and a missing visible flag gives false. A
// parent keyword is kept only when its item exists.
PPDXElement::PPDXElement(Settings& settings, int id)
    : keyword_(ReadText(settings, kKeyword, id).value_or(std::string())),
      displayName_(ReadDisplayName(settings, id)),
      visible_(ReadFlag(settings, kVisible, id).value_or(false)) {
  if (std::optional<std::string> parent = ReadText(settings, kParentName, id))
    parentKeyword_ = std::make_unique<std::string>(std::move(*parent));
}

// Items are written in order: keyword, display name, visible flag, then the parent's keyword. The
// parent item is skipped when there is no parent or the parent has no keyword, so the rebuilt
// element then has no ParentKeyword.
bool PPDXElement::Save(Settings& settings, int id) const {
  if (!PutText(settings, kKeyword, id, keyword_) || !PutDisplayName(settings, id, displayName_) ||
      !PutFlag(settings, kVisible, id, visible_))
    return false;
  const char* parent = parent_ ? parent_->Keyword() : nullptr;
  return !parent || PutText(settings, kParentName, id, parent);
}

// The marker written after the element items records which group kind this is.
bool PPDXGroup::Save(Settings& settings, int id) const {
  return PPDXElement::Save(settings, id) && PutMarker(settings, kPlainGroup, id);
}

bool PPDXRollDown::Save(Settings& settings, int id) const {
  return PPDXElement::Save(settings, id) && PutMarker(settings, kRollDown, id);
}

bool PPDXScrollPane::Save(Settings& settings, int id) const {
  return PPDXElement::Save(settings, id) && PutMarker(settings, kScrollPane, id);
}

// Missing show flags read as false.
PPDXProperty::PPDXProperty(Settings& settings, int id)
    : PPDXElement(settings, id),
      showInPrintProp_(ReadFlag(settings, kShowInPrintProperties, id).value_or(false)),
      showInApp_(ReadFlag(settings, kShowInApplication, id).value_or(false)) {}

bool PPDXProperty::Save(Settings& settings, int id) const {
  return PPDXElement::Save(settings, id) &&
         PutFlag(settings, kShowInPrintProperties, id, showInPrintProp_) &&
         PutFlag(settings, kShowInApplication, id, showInApp_);
}
