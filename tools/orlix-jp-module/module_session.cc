// Session data and the module's own allocations.
#include "module_session.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace orlixjp {

bool ModuleSession::TwoWay() const {
  // The slot holds an integer stored in a pointer. Only the value 1 counts as two-way; any other
  // value, or no table, means off.
  return table != nullptr && reinterpret_cast<std::intptr_t>(table[kSlotBidiMode]) == 1;
}

void ModuleSession::Set(const QString& key, const QString& value) {
  // Linear search, keeping the plug-in's order. With duplicate keys only the first match is
  // changed.
  for (auto& [k, v] : settings) {
    if (k == key) {
      v = value;
      return;
    }
  }
  settings.emplace_back(key, value);
}

QString ModuleSession::Value(const QString& key) const {
  for (const auto& [k, v] : settings) {
    if (k == key) return v;
  }
  // A missing key and an empty value both give an empty string.
  return {};
}

QString FromWide(const wchar_t* text) {
  if (text == nullptr) return {};
  // Each wchar_t is read as one UTF-32 code unit, which matches platforms where wchar_t is 32 bits
  // wide. The length comes from the terminating zero.
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(text), static_cast<qsizetype>(std::wcslen(text)));
}

Pairs FromList(const SDMKeyValueList* list) {
  Pairs out;
  // A null list or null items gives no pairs. Otherwise count is taken as the number of items.
  if (list == nullptr || list->items == nullptr) return out;
  for (std::uint64_t i = 0; i < list->count; ++i) {
    out.emplace_back(FromWide(list->items[i].key), FromWide(list->items[i].value));
  }
  return out;
}

// calloc zero-fills the block, which gives strings their terminator and lists null fields. A
// request of 0 bytes is raised to 1, so an empty request still gets a real block.
void* AllocateBlock(std::size_t bytes) { return std::calloc(1, bytes > 0 ? bytes : 1); }

void ReleaseBlock(void* block) { std::free(block); }

namespace {

wchar_t* NewWide(const QString& text) {
  QList<uint> ucs4 = text.toUcs4();
  // One element longer than the text, and the zero fill supplies the terminator: "AB" gives three
  // wchar_t, 'A', 'B', 0.
  auto* out = static_cast<wchar_t*>(AllocateBlock((ucs4.size() + 1) * sizeof(wchar_t)));
  if (out == nullptr) return nullptr;
  for (qsizetype i = 0; i < ucs4.size(); ++i) out[i] = static_cast<wchar_t>(ucs4[i]);
  return out;
}

}  // namespace

SDMKeyValueList* NewList(const Pairs& pairs) {
  auto* list = static_cast<SDMKeyValueList*>(AllocateBlock(sizeof(SDMKeyValueList)));
  if (list == nullptr) return nullptr;
  // With no pairs, items stays null from the zero fill and count is 0.
  if (!pairs.empty()) {
    list->items = static_cast<SDMKeyValue*>(AllocateBlock(pairs.size() * sizeof(SDMKeyValue)));
    if (list->items == nullptr) {
      // On failure the list header is released too, so the caller gets either a whole list or
      // null.
      ReleaseBlock(list);
      return nullptr;
    }
  }
  list->count = pairs.size();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    list->items[i].key = NewWide(pairs[i].first);
    list->items[i].value = NewWide(pairs[i].second);
  }
  return list;
}

}  // namespace orlixjp
