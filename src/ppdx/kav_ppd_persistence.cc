// Saving a whole option model into a Settings container, rebuilding a model
// from it without the PPD, and restoring control values by position.
#include <new>

#include "constraints/ui_constraints.h"
#include "ppdx/model_options.h"
#include "ppdx/model_settings_items.h"
#include "ppdx/option_tree.h"
#include "ppdx/text_converter.h"
#include "ppdx/vendor_keywords.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_custom_page_size_control.h"
#include "ppdx/ppd_objects/controls/ppdx_float_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_special_option.h"
#include "ppdx/kav_ppd.h"
#include "util/log.h"

using namespace orlix::model_items;

namespace {

// Turns null into an empty view, so PutText always gets valid text.
std::string_view TextOf(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// Writes the count of `elements`, then each element under ascending ids.
template <class T>
bool SaveList(Settings& settings, const std::vector<T*>& elements, unsigned countTag, int countId,
              int firstId, long limit) {
  // A count above the limit fails before anything is written. Element ids run firstId, firstId+1,
  // and so on; with 3 elements they are firstId to firstId+2.
  const long count = static_cast<long>(elements.size());
  if (count > limit || !PutInt64(settings, countTag, countId, count)) return false;
  for (long index = 0; index < count; ++index)
    if (!elements[index]->Save(settings, firstId + static_cast<int>(index))) return false;
  return true;
}

// The control saved under `id`, of the kind its first kind marker names;
// null without a marker.
std::unique_ptr<PPDXControl> MakeControl(Settings& settings, int id, const char* languageEncoding,
                                         UIConstraints* store) {
  // The kinds are tested in this fixed order, so the first marker found decides the class. The
  // custom page size control is the one kind built without the constraint store.
  if (Has(settings, kBooleanKind, id)) return std::make_unique<PPDXBooleanControl>(settings, id, store);
  if (Has(settings, kJobNoteKind, id))
    return std::make_unique<PPDXJobNote>(settings, id, languageEncoding, store);
  if (Has(settings, kPopupKind, id)) return std::make_unique<PPDXPopupControl>(settings, id, store);
  if (Has(settings, kRangeKind, id)) return std::make_unique<PPDXRangeControl>(settings, id, store);
  if (Has(settings, kFloatRangeKind, id))
    return std::make_unique<PPDXFloatRangeControl>(settings, id, store);
  if (Has(settings, kSpecialOptionKind, id))
    return std::make_unique<PPDXSpecialOption>(settings, id, store);
  if (Has(settings, kCustomPageSizeKind, id))
    return std::make_unique<PPDXCustomPageSizeControl>(settings, id);
  return nullptr;
}

// Returns null for an id that has no group marker, and ReadModelLists then skips it.
std::unique_ptr<PPDXGroup> MakeGroup(Settings& settings, int id) {
  if (Has(settings, kPlainGroup, id)) return std::make_unique<PPDXGroup>(settings, id);
  if (Has(settings, kRollDown, id)) return std::make_unique<PPDXRollDown>(settings, id);
  if (Has(settings, kScrollPane, id)) return std::make_unique<PPDXScrollPane>(settings, id);
  return nullptr;
}

}  // namespace

// Both parse bits are set, so a rebuilt model keeps orphans and hidden elements.
KAVPPD::KAVPPD(Settings& settings, const orlix::FileURL* url, const PCFileNameList* allowedNames)
    : parse_options_(kParseOrphans | kParseHidden) {
  bool rebuilt = false;
  try {
    rebuilt = BuildFromSettings(settings, url, allowedNames);
  } catch (const std::bad_alloc&) {
    rebuilt = false;
  }
  // On failure or bad_alloc the model is marked invalid and gets fresh empty lists, so its
  // accessors still find a tree.
  if (!rebuilt) {
    SetValid(false);
    CreateModelLists();
    orlix::LogLine(orlix::LogLevel::kWarning, "option model: the saved settings could not be rebuilt");
  }
}

bool KAVPPD::BuildFromSettings(Settings& settings, const orlix::FileURL* url,
                               const PCFileNameList* allowedNames) {
  // The lists must exist before the base header is read, because the rebuild adds to them.
  CreateModelLists();
  // A printer name the allowed list does not hold only clears the
  // valid-printer-name flag; the model is rebuilt all the same.
  if (!PPDX::BuildFromSettings(settings, url, allowedNames)) return false;
  if (std::optional<std::string> text = ReadText(settings, kVendorTag, kVXFileVersionId))
    vx_file_version_ = text->c_str();
  if (std::optional<std::string> text = ReadText(settings, kVendorTag, kVendorVXVersionId))
    SetVXVersion(text->c_str());
  // Every element is visible while the lists are read, matching the display options Save wrote
  // them under.
  orlix::ScopedDisplayOptions everything(3);
  if (!ReadModelLists(settings)) return false;
  SetValid(true);
  return true;
}

// Reads in the order Save writes: pages, groups, controls, then shortcuts. A missing or over-limit
// count fails. An element of unknown kind is skipped.
bool KAVPPD::ReadModelLists(Settings& settings) {
  orlix::OptionTree& tree = *tree_;
  std::optional<long> pages = ReadCount(settings, kPagesTag, kPageCountId, kMaxPages);
  if (!pages) return false;
  for (long index = 0; index < *pages; ++index)
    tree.AddProperty(std::make_unique<PPDXProperty>(settings, kFirstPageId + static_cast<int>(index)));

  std::optional<long> groups = ReadCount(settings, kGroupsTag, kGroupCountId, kMaxGroups);
  if (!groups) return false;
  for (long index = 0; index < *groups; ++index)
    if (std::unique_ptr<PPDXGroup> group = MakeGroup(settings, kFirstGroupId + static_cast<int>(index)))
      tree.AddGroup(std::move(group));

  std::optional<long> controls = ReadCount(settings, kControlsTag, kControlCountId, kMaxControls);
  if (!controls) return false;
  for (long index = 0; index < *controls; ++index) {
    std::unique_ptr<PPDXControl> control = MakeControl(
        settings, kFirstControlId + static_cast<int>(index), LanguageEncoding(), constraints_.get());
    if (!control) continue;
    // The pointer is taken before the move. The tree owns the control, and the Controls list holds
    // only this non-owning pointer.
    PPDXControl* raw = control.get();
    tree.Adopt(std::move(control));
    tree.Controls().Add(raw);
  }

  std::optional<long> shortcuts = ReadCount(settings, kShortcutTag, kShortcutCountId, kMaxShortcuts);
  if (!shortcuts) return false;
  std::vector<PPDXControl*> found;
  for (long index = 0; index < *shortcuts; ++index) {
    std::optional<std::string> keyword =
        ReadText(settings, kShortcutTag, kFirstShortcutId + static_cast<int>(index));
    // A shortcut whose keyword is missing, or matches no control, is dropped.
    if (!keyword) continue;
    if (PPDXControl* control = tree.Controls().Find(keyword->c_str(), nullptr, true))
      found.push_back(control);
  }
  tree.Shortcuts() = PPDXShortcuts(std::move(found));

  // Parents are known only after ResolveHeirarchy. Emptying and re-adding each list lets them
  // count their elements again with the parents set.
  tree.ResolveHeirarchy();
  // The lists counted every element as an orphan when it was added; count
  // them again now that the parents are known.
  std::vector<PPDXGroup*> allGroups = tree.Groups().All();
  tree.Groups().Empty();
  for (PPDXGroup* group : allGroups) tree.Groups().Add(group);
  std::vector<PPDXControl*> allControls = tree.Controls().All();
  tree.Controls().EmptyAll();
  for (PPDXControl* control : allControls) tree.Controls().Add(control);
  return true;
}

// The write order must match what BuildFromSettings and ReadModelLists read back.
bool KAVPPD::Save(Settings& settings) {
  if (!tree_) return false;
  try {
    if (!PPDX::Save(settings) ||
        !PutText(settings, kVendorTag, kVXFileVersionId, TextOf(VXFileVersion())) ||
        !PutText(settings, kVendorTag, kVendorVXVersionId, TextOf(VXVersion())))
      return false;
    orlix::ScopedDisplayOptions everything(3);
    orlix::OptionTree& tree = *tree_;
    if (!SaveList(settings, tree.Properties().All(), kPagesTag, kPageCountId, kFirstPageId, kMaxPages) ||
        !SaveList(settings, tree.Groups().All(), kGroupsTag, kGroupCountId, kFirstGroupId, kMaxGroups) ||
        !SaveList(settings, tree.Controls().All(), kControlsTag, kControlCountId, kFirstControlId,
                  kMaxControls))
      return false;
    // Shortcuts are saved as keywords only. The rebuild finds each control again with
    // Controls().Find.
    const std::vector<PPDXControl*>& shortcuts = tree.Shortcuts().All();
    const long count = static_cast<long>(shortcuts.size());
    if (count > kMaxShortcuts || !PutInt64(settings, kShortcutTag, kShortcutCountId, count)) return false;
    for (long index = 0; index < count; ++index)
      if (!PutText(settings, kShortcutTag, kFirstShortcutId + static_cast<int>(index),
                   TextOf(shortcuts[index]->Keyword())))
        return false;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Values are matched by list position, id kFirstControlId+index. It stops at the first failure,
// and the controls before it keep their restored values.
bool KAVPPD::Restore(Settings& settings) {
  if (!tree_) return false;
  try {
    orlix::ScopedDisplayOptions everything(3);
    const std::vector<PPDXControl*>& controls = tree_->Controls().All();
    for (std::size_t index = 0; index < controls.size(); ++index) {
      // Fails once the list holds more controls than kMaxControls allows, the same limit Save
      // applies.
      if (static_cast<long>(index) >= kMaxControls) return false;
      if (!controls[index]->Restore(settings, kFirstControlId + static_cast<int>(index))) return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
