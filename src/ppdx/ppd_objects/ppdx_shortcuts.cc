/*
 * Walks a list of shortcut controls, and First/Next yield only popups, job notes and booleans.
 * Find runs through First/Next, so it resets the shared cursor and never finds controls of other
 * kinds, although Count and All include them.
 */
#include "ppdx/ppd_objects/ppdx_shortcuts.h"

#include <cstring>

#include "ppdx/ppd_objects/ppdx_control.h"

PPDXControl* PPDXShortcuts::First() {
  cursor_ = 0;
  return Next();
}

PPDXControl* PPDXShortcuts::Next() {
  while (cursor_ < controls_.size()) {
    PPDXControl* c = controls_[cursor_++];
    CNTL_TYPE t = c->Type();
    if (t == kCntlPopup || t == kCntlJobNote || t == kCntlBoolean) return c;
  }
  return nullptr;
}

PPDXControl* PPDXShortcuts::Find(const char* keyword, bool exact) {
  if (!keyword) return nullptr;
  // Any enumeration that is under way is restarted by this loop.
  for (PPDXControl* c = First(); c; c = Next()) {
    const char* k = c->Keyword();
    if (k && (exact ? !std::strcmp(k, keyword) : std::strstr(k, keyword) != nullptr)) return c;
  }
  return nullptr;
}
