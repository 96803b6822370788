// GetDMTOverridesToSDM: override maps to module records.
#include "serverdata/dmt_overrides.h"

#include "serverdata/cutil_xml.h"

namespace {

// Builds the list for `map` through `handle`; on failure releases what was
// built and leaves null.
SDMKeyValueList* BuildList(orlix::SDMAllocHandle handle, const CUtil::OverrideMap& map) {
  // The map is never empty here, because the readers return true only when it holds entries, so
  // the item array has at least one slot.
  auto* list = static_cast<SDMKeyValueList*>(orlix::SdmAllocate(handle, sizeof(SDMKeyValueList)));
  if (list == nullptr) return nullptr;
  list->items = static_cast<SDMKeyValue*>(orlix::SdmAllocate(handle, map.size() * sizeof(SDMKeyValue)));
  if (list->items == nullptr) {
    orlix::FreeSDMKeyValueList(handle, list);
    return nullptr;
  }
  list->count = map.size();
  std::size_t i = 0;
  for (const auto& [key, value] : map) {
    SDMKeyValue& item = list->items[i++];
    // Map iteration is key order, so the items come out sorted by key.
    if (!AllocAndAssignValue(handle, &item.key, key.c_str()) ||
        !AllocAndAssignValue(handle, &item.value, value.c_str())) {
      orlix::FreeSDMKeyValueList(handle, list);
      return nullptr;
    }
  }
  return list;
}

}  // namespace

bool GetDMTOverridesToSDM(const wchar_t* document, orlix::SDMAllocHandle handle,
                          SDMKeyValueList** controls, SDMKeyValueList** locked,
                          SDMKeyValueList** hidden, const orlix::SecretKeys* secrets) {
  // A null document reads as empty text: each reader then finds no category and returns false, so
  // nothing is built and the result is true.
  std::wstring_view text = document != nullptr ? std::wstring_view(document) : std::wstring_view();
  using Reader = bool (*)(std::wstring_view, CUtil::OverrideMap&, const orlix::SecretKeys*);
  const struct {
    Reader read;
    SDMKeyValueList** out;
  } kinds[] = {{CUtil::GetControlKeyValFromDMTXmlData, controls},
               {CUtil::GetLockedKeyValFromDMTXmlData, locked},
               {CUtil::GetHiddenKeyValFromDMTXmlData, hidden}};

  bool ok = true;
  for (const auto& kind : kinds) {
    CUtil::OverrideMap map;
    if (!kind.read(text, map, secrets)) continue;
    // A null out address marks failure, but the remaining kinds are still read and built.
    if (kind.out == nullptr) {
      ok = false;
      continue;
    }
    *kind.out = BuildList(handle, map);
    // An allocation failure stops at once: later kinds are not read, and lists already built stay
    // with the caller.
    if (*kind.out == nullptr) return false;
  }
  return ok;
}
