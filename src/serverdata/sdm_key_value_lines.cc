// "key=value" lines to records; the list dump of the diagnostics.
#include "serverdata/sdm_key_value_lines.h"

#include <cwchar>
#include <string>

#include "serverdata/diagnostics.h"
#include "serverdata/sdm_status.h"
#include "serverdata/wide_text.h"

namespace {

constexpr std::size_t kMaxLineChars = 4095;

}  // namespace

int SDMAllocKeyValueListFromKeyValueSetWChar(const wchar_t* const* lines, orlix::SDMAllocHandle handle,
                                             std::uint64_t count, SDMKeyValueList** out) {
  using namespace orlix;
  if (out == nullptr || (lines == nullptr && count > 0)) return kSDMNullArgument;
  *out = nullptr;
  auto* list = static_cast<SDMKeyValueList*>(SdmAllocate(handle, sizeof(SDMKeyValueList)));
  if (list == nullptr) return kSDMFailure;
  if (count > 0) {
    // Guards the multiplication below: with 16-byte items, a count above SIZE_MAX / 16 would wrap
    // to a short block that the loop would then overrun.
    if (count > SIZE_MAX / sizeof(SDMKeyValue)) {
      SdmRelease(handle, list);
      return kSDMFailure;
    }
    // SdmAllocate zero-fills the block, so an item skipped for a null line keeps a null key and
    // value, and a half-built list can be freed safely.
    list->items = static_cast<SDMKeyValue*>(SdmAllocate(handle, count * sizeof(SDMKeyValue)));
    if (list->items == nullptr) {
      SdmRelease(handle, list);
      return kSDMFailure;
    }
  }
  // The count is set before any item is filled, so FreeSDMKeyValueList at the failure exit walks
  // every item; items not yet reached are null and SdmRelease skips them.
  list->count = count;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (lines[i] == nullptr) continue;
    // The line is cut at 4095 characters before '=' and the newline are searched for, so an '='
    // beyond that limit makes the whole cut line the key.
    std::wstring_view line(lines[i], wcsnlen(lines[i], kMaxLineChars));
    std::size_t equals = line.find(L'=');
    std::wstring key(line.substr(0, equals));
    std::wstring value;
    // Examples: "a=b\nc" gives key "a" and value "b"; "abc" gives key "abc" and value ""; "=x"
    // gives key "" and value "x".
    if (equals != std::wstring_view::npos) {
      std::wstring_view rest = line.substr(equals + 1);
      value = rest.substr(0, rest.find(L'\n'));
    }
    // c_str() is never null, so this fails only when an allocation fails.
    if (!AllocAndAssignValue(handle, &list->items[i].key, key.c_str()) ||
        !AllocAndAssignValue(handle, &list->items[i].value, value.c_str())) {
      FreeSDMKeyValueList(handle, list);
      return kSDMFailure;
    }
  }
  *out = list;
  return kSDMSuccess;
}

void PrintSDMKeyValueList(const SDMKeyValueList* list) {
  if (list == nullptr || list->items == nullptr) return;
  for (std::uint64_t i = 0; i < list->count; ++i) {
    const SDMKeyValue& item = list->items[i];
    if (item.key != nullptr) {
      orlix::WriteDiagnostic("PrintSDMKeyValueList szKey" + std::to_string(i) + " =" +
                             orlix::WideToUtf8(item.key) + "\n");
    }
    if (item.value != nullptr) {
      orlix::WriteDiagnostic("PrintSDMKeyValueList szValue" + std::to_string(i) + " =" +
                             orlix::WideToUtf8(item.value) + "\n");
    }
  }
}
