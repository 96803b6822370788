#include "ppdx/model_options.h"

#include "ppdx/kav_ppd.h"

// The display options and the extension level are the model's class-wide
// values; these functions are the short way to them for the model's parts.
namespace orlix {

int DisplayOptions() { return static_cast<int>(KAVPPD::Options()); }
void SetDisplayOptions(int options) { KAVPPD::Options(static_cast<uint32_t>(options)); }
uint32_t ExtensionsSupport() { return KAVPPD::ExtensionsSupport(); }
void SetExtensionsSupport(uint32_t level) { KAVPPD::ExtensionsSupport(level); }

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
