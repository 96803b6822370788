/*
 * Process-wide settings kept in file-local globals behind plain getters and setters: the display
 * options, the job-note extension level and the UTF-8 version. The extension level starts with
 * every bit set and the other two start at 0. PopupJobNotes hands out one function-local state,
 * created on its first call.
 */
#include "ppdx/ModelOptions.h"

namespace orlix {
namespace {
int gDisplayOptions = 0;
uint32_t gExtensionsSupport = 0xFFFFFFFFu;
}  // namespace

int DisplayOptions() { return gDisplayOptions; }
void SetDisplayOptions(int options) { gDisplayOptions = options; }
uint32_t ExtensionsSupport() { return gExtensionsSupport; }
void SetExtensionsSupport(uint32_t level) { gExtensionsSupport = level; }

}  // namespace orlix

namespace orlix {
namespace {
int gUTF8Version = 0;
}  // namespace

int UTF8Version() { return gUTF8Version; }
void SetUTF8Version(int version) { gUTF8Version = version; }

PopupJobNoteState& PopupJobNotes() {
  static PopupJobNoteState state;
  return state;
}

}  // namespace orlix
