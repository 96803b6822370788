// OrlixFeaturesPDE: the popup job-notes (accounting) prompt at print time,
// its per-user preference record and the remembered answers.
#include <cstring>

#include "host/host.h"
#include "panel/orlix_features_pde.h"
#include "panel/panel_state.h"
#include "panel/pde_data_store.h"
#include "panel/pde_data.h"
#include "panel/panel_view.h"
#include "panel/string_tables.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/model_options.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "util/log.h"

namespace {

// The notes shown in the running window, by row.
std::vector<PPDXJobNote*> gShownNotes;

// Collects, in control order, every job-note control that reports itself as a popup job note. Null
// controls give an empty list.
std::vector<PPDXJobNote*> PopupNotes(PPDXControls* controls) {
  std::vector<PPDXJobNote*> notes;
  if (!controls) return notes;
  for (PPDXControl* c : controls->All())
    if (auto* note = dynamic_cast<PPDXJobNote*>(c); note && note->IsPopupJN()) notes.push_back(note);
  return notes;
}

// A slot is an index into the shared keywords array in panel state; lastAnswers uses the same
// index. Returns -1 when the keyword is in no slot.
int SlotOf(const std::string& keyword) {
  auto& keywords = orlix::PanelState().popup.keywords;
  for (std::size_t i = 0; i < keywords.size(); ++i)
    if (keywords[i] == keyword) return static_cast<int>(i);
  return -1;
}

// The slot that already holds the keyword, else the first empty one; -1 when full.
int GiveSlot(const std::string& keyword) {
  // For example, with keywords {"A", "", "B"}: "B" gives 2, a new "C" is written into slot 1, and
  // a new keyword after all slots are filled gets -1.
  int slot = SlotOf(keyword);
  if (slot >= 0) return slot;
  auto& keywords = orlix::PanelState().popup.keywords;
  for (std::size_t i = 0; i < keywords.size(); ++i)
    if (keywords[i].empty()) {
      keywords[i] = keyword;
      return static_cast<int>(i);
    }
  return -1;
}

// At most `limit` bytes of UTF-8, never cutting a character.
std::string CutBytes(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// At most `count` characters of UTF-8.
std::string CutCharacters(const std::string& text, long count) {
  // Counts lead bytes only, and a negative count means no limit. For "héllo" with count 2, the cut
  // falls at the third lead byte, giving "hé".
  if (count < 0) return text;
  long seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == count) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

}  // namespace

bool OrlixFeaturesPDE::handlePopupJobnoteUI() {
  orlix::PopupJobNotesGlobals& popup = orlix::PanelState().popup;
  // shouldPrint starts true and only OnPopupJobNotesCancel clears it; the return value tells the
  // caller whether printing goes on. If the controls or any of the three keys are missing,
  // printing goes on with no prompt.
  popup.shouldPrint = true;
  PPDXControls* controls = model_ ? model_->GetControls() : nullptr;
  if (!controls) return true;
  PPDXBooleanControl* tracking = controls->FindBoolean("*VXDisplayJobTracking", true);
  PPDXPopupControl* setting = controls->FindPopup("*VXAccountSetting", true);
  PPDXBooleanControl* showLast = controls->FindBoolean("*VXAccountShowLast", true);
  if (!tracking || !setting || !showLast) return true;
  // With tracking off, the record is still written (enable "0") and no prompt is shown.
  if (!tracking->IsTrue()) {
    writePrefsFile();
    return true;
  }
  std::vector<PPDXJobNote*> notes = PopupNotes(controls);
  std::vector<int> slots;
  // Each note claims a slot by keyword here so answers can be recalled and stored. A note that
  // finds no free slot gets -1 and never recalls an earlier answer.
  for (PPDXJobNote* note : notes) slots.push_back(GiveSlot(note->Keyword() ? note->Keyword() : ""));
  popup.foundOne = !notes.empty();
  // A setting of 1 without show-last clears every remembered answer and every note's text.
  if (setting->GetValue() == 1 && !showLast->IsTrue()) {
    for (auto& answer : popup.lastAnswers) answer.clear();
    for (PPDXJobNote* note : notes) note->SetNotes("");
  }
  if (notes.empty()) {
    if (popup.shouldPrint) writePrefsFile();
    return popup.shouldPrint;
  }
  std::string title = orlix::PopupJobNotes().windowTitle;
  while (!title.empty() && (title.back() == ' ' || title.back() == '\t')) title.pop_back();
  if (title.empty()) title = orlix::Localized("Localizable", "ACCOUNTING", "Accounting").text;
  // The first pass shows every note, up to kPopupJobNoteSlots. Later passes show only the notes
  // still empty. The loop repeats until all are filled, the user cancels, or nothing is left to
  // show.
  for (int pass = 0;; ++pass) {
    orlix::PopupJobNotesLayout layout;
    layout.title = title;
    // The checkbox shows as checked for any setting value other than 1.
    layout.last_checked = setting->GetValue() - 1 != 0;
    gShownNotes.clear();
    const std::size_t n = notes.size() < orlix::kPopupJobNoteSlots ? notes.size() : orlix::kPopupJobNoteSlots;
    for (std::size_t i = 0; i < n; ++i) {
      PPDXJobNote* note = notes[i];
      std::string text = CutBytes(note->CopyNotes(), 255);
      if (pass > 0 && !text.empty()) continue;
      // An empty note with show-last on and a slot takes its remembered answer, both in the row
      // and in the note itself.
      if (text.empty() && showLast->IsTrue() && slots[i] >= 0) {
        text = popup.lastAnswers[static_cast<std::size_t>(slots[i])];
        note->SetUTF8Notes(text);
      }
      layout.rows.push_back(orlix::PopupJobNoteRow{note->DisplayName(), text, note->IsPassword(),
                                                   static_cast<int>(note->MaxLength()),
                                                   note->Keyword() ? note->Keyword() : ""});
      gShownNotes.push_back(note);
    }
    // A setting of 2 returns before any window opens, writing the record and letting printing go
    // on.
    if (setting->GetValue() == 2) {
      writePrefsFile();
      return true;
    }
    if (gShownNotes.empty() || !view_) break;
    // shownCount picks the window for this number of rows; the OK and Cancel handlers end the same
    // window from it.
    popup.shownCount = static_cast<int>(gShownNotes.size());
    orlix::PanelWindow window = orlix::PopupJobNotesWindow(popup.shownCount);
    view_->SetPopupJobNotes(window, layout);
    view_->RunModal(window);
    if (!popup.shouldPrint) break;
    bool anyEmpty = false;
    for (std::size_t i = 0; i < n; ++i) anyEmpty = anyEmpty || notes[i]->CopyNotes().empty();
    if (!anyEmpty) break;
  }
  gShownNotes.clear();
  {
    // The answers are in the application's encoding: this feature code
    // leaves the notes' texts unconverted.
    orlix::PopupJobNoteState& notes = orlix::PopupJobNotes();
    // notUTF8 is forced true only around Sync and then restored, so later readers see its earlier
    // value.
    const bool saved = notes.notUTF8;
    notes.notUTF8 = true;
    Sync(host_);
    notes.notUTF8 = saved;
  }
  if (popup.shouldPrint) writePrefsFile();
  return popup.shouldPrint;
}

void OrlixFeaturesPDE::OnPopupJobNotesOK(const std::vector<std::string>& answers) {
  orlix::ScopedCurrentHost installed(EventHost());
  orlix::PopupJobNotesGlobals& popup = orlix::PanelState().popup;
  for (std::size_t i = 0; i < gShownNotes.size(); ++i) {
    // Each shown row's answer is cut to 127 bytes and stored in its note, and it is remembered
    // when its keyword has a slot. Rows with no answer get an empty text.
    std::string answer = i < answers.size() ? CutBytes(answers[i], 127) : std::string();
    PPDXJobNote* note = gShownNotes[i];
    note->SetUTF8Notes(answer);
    int slot = SlotOf(note->Keyword() ? note->Keyword() : "");
    if (slot >= 0) popup.lastAnswers[static_cast<std::size_t>(slot)] = answer;
  }
  if (view_) view_->EndModal(orlix::PopupJobNotesWindow(popup.shownCount));
}

void OrlixFeaturesPDE::OnPopupJobNotesAlwaysClicked() {
  orlix::ScopedCurrentHost installed(EventHost());
  PPDXControls* controls = model_ ? model_->GetControls() : nullptr;
  if (PPDXPopupControl* setting = controls ? controls->FindPopup("*VXAccountSetting", true) : nullptr)
    setting->SetValue(3 - setting->GetValue());
}

void OrlixFeaturesPDE::OnPopupJobNotesCancel() {
  orlix::ScopedCurrentHost installed(EventHost());
  orlix::PopupJobNotesGlobals& popup = orlix::PanelState().popup;
  if (view_) view_->EndModal(orlix::PopupJobNotesWindow(popup.shownCount));
  // Once this is cleared, handlePopupJobnoteUI leaves its loop and returns false without writing
  // the record.
  popup.shouldPrint = false;
}

std::string OrlixFeaturesPDE::OnPopupJobNoteTextChanged(int row, const std::string& text) {
  orlix::ScopedCurrentHost installed(EventHost());
  // Rows outside the shown list get the text back unchanged. Otherwise the text is cut to the
  // note's MaxLength characters, and the note is updated only when something was cut.
  if (row < 0 || static_cast<std::size_t>(row) >= gShownNotes.size()) return text;
  PPDXJobNote* note = gShownNotes[static_cast<std::size_t>(row)];
  std::string cut = CutCharacters(text, note->MaxLength());
  if (cut != text) note->SetUTF8Notes(cut);
  return cut;
}

void OrlixFeaturesPDE::writePrefsFile() {
  PPDXControls* controls = model_ ? model_->GetControls() : nullptr;
  if (!controls) return;
  PPDXBooleanControl* tracking = controls->FindBoolean("*VXDisplayJobTracking", true);
  if (!tracking) return;
  orlix::PopupJobNotesGlobals& popup = orlix::PanelState().popup;
  PPDXPopupControl* setting = controls->FindPopup("*VXAccountSetting", true);
  PPDXBooleanControl* showLast = controls->FindBoolean("*VXAccountShowLast", true);
  popup.enablePref = tracking->IsTrue() ? "1" : "0";
  // Any setting other than 1 is recorded as "2", and a missing show-last control is recorded as
  // "0".
  popup.settingPref = setting && setting->GetValue() == 1 ? "1" : "2";
  popup.showLastPref = showLast && showLast->IsTrue() ? "1" : "0";
  for (std::size_t i = 0; i < orlix::kPopupJobNoteSlots; ++i) {
    if (popup.keywords[i].empty()) continue;
    // Each filled slot takes its note's current text. A keyword with no matching note keeps its
    // earlier answer.
    if (PPDXJobNote* note = controls->FindJobNote(popup.keywords[i].c_str(), true))
      popup.lastAnswers[i] = note->CopyNotes();
  }
  // Three one-character flags, then each slot's keyword and answer, each followed by a newline.
  // For example, enable 1, setting 1, show-last 0, with slot 0 holding "K" and "x", gives
  // "110K\nx\n", then "\n\n" for each empty slot.
  std::string record = popup.enablePref + popup.settingPref + popup.showLastPref;
  for (std::size_t i = 0; i < orlix::kPopupJobNoteSlots; ++i)
    record += popup.keywords[i] + "\n" + popup.lastAnswers[i] + "\n";
  int status = orlix::CurrentPDEDataWriter().VXPDEDataWrite("PopupJnData", record);
  // A failed write is only logged; printing is not stopped.
  if (status != 0) myNSLog("writePrefsFile: the popup job-notes record was not written");
}
