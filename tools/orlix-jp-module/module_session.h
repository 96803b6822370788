// One session of the JP module: what the plug-in handed in, the callback
// table, and what goes back when the window is accepted.
#pragma once

#include <QString>
#include <QStringList>
#include <set>
#include <utility>
#include <vector>

#include "serverdata/jp_module.h"

namespace orlixjp {

using Pairs = std::vector<std::pair<QString, QString>>;

struct ModuleSession {
  void** table = nullptr;      // the plug-in's callback table (64 slots)
  Pairs settings;              // job settings, in the plug-in's order
  std::set<QString> readOnly;  // keys the administrator locked
  std::set<QString> veiled;    // keys the administrator hid
  Pairs watermarks;            // id, name
  int result = kJPResultCancelled;

  bool TwoWay() const;
  void* Slot(int slot) const { return table != nullptr ? table[slot] : nullptr; }
  // Sets `key` (appending it when new).
  void Set(const QString& key, const QString& value);
  QString Value(const QString& key) const;
};

// Wide text from the plug-in as a QString; null gives an empty string.
QString FromWide(const wchar_t* text);
// A list the plug-in gave, as pairs.
Pairs FromList(const SDMKeyValueList* list);

// Blocks of the module's allocator (released with JP1_1Free).
void* AllocateBlock(std::size_t bytes);
void ReleaseBlock(void* block);
// `pairs` as a list the plug-in takes over, every block from our allocator.
SDMKeyValueList* NewList(const Pairs& pairs);

}  // namespace orlixjp
