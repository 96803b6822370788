// Process-wide options of the option model: the display options that filter
// iteration and counts, and the job-note extension level.
#pragma once

#include <cstdint>
#include <string>

namespace orlix {

// 0: visible elements with a parent; 1: also orphans; 2: also hidden ones;
// 3: everything.
int DisplayOptions();
void SetDisplayOptions(int options);

// Job-note extension level: 0, 1 and 2 limit the accepted job-note flags;
// any other value (the default, all bits set) accepts every flag.
uint32_t ExtensionsSupport();
void SetExtensionsSupport(uint32_t level);

// Sets the display options for its lifetime and restores the old value.
class ScopedDisplayOptions {
 public:
  explicit ScopedDisplayOptions(int options) : saved_(DisplayOptions()) { SetDisplayOptions(options); }
  ~ScopedDisplayOptions() { SetDisplayOptions(saved_); }
  ScopedDisplayOptions(const ScopedDisplayOptions&) = delete;
  ScopedDisplayOptions& operator=(const ScopedDisplayOptions&) = delete;

 private:
  int saved_;
};

}  // namespace orlix

namespace orlix {

// The integer value of the PPD special option "*VXUTF8_Version" (0 without
// it); text handling of job notes depends on it.
int UTF8Version();
void SetUTF8Version(int version);

// Process-wide state of the popup job-notes (accounting) window.
struct PopupJobNoteState {
  bool japanese = false;          // the popup job notes are in Japanese
  bool defaultsPressed = false;   // the panel's defaults button was pressed
  bool prefsRead = false;         // the per-user record was read
  bool popupNoteExists = false;   // at least one popup job note was seen
  bool initialized = false;       // the controls were reset to their defaults once
  bool notUTF8 = false;           // the notes' texts are marked as not UTF-8 (the
                                  // prompt's feature code is written so)
  std::string windowTitle;        // from *%KAVSubGroupName NPPopupAccounting
};
PopupJobNoteState& PopupJobNotes();

}  // namespace orlix
