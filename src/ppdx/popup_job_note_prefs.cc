/*
 * Reads the per-user accounting popup record from a PDEDataStore and applies it to the model's
 * controls. The record starts with three flag characters (enable, setting, show-last), then up to
 * ten newline-separated lines that pair a note keyword with its saved answer. Everything is logged
 * first, with answers of secret notes masked. The flags then set the accounting controls, and each
 * answer becomes the text and default text of its popup job note. A process-wide pointer picks the
 * store and falls back to a shared empty one.
 */
#include "ppdx/popup_job_note_prefs.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ppdx/model_options.h"
#include "ppdx/model_secrets.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/text_converter.h"
#include "util/log.h"

namespace orlix {
namespace {

// Returned by CurrentPDEDataStore while no store is set, so callers always get a usable store.
EmptyPDEDataStore gEmptyStore;
PDEDataStore* gStore = nullptr;

void Log(const char* format, const char* text) {
  char line[600];
  // Longer log lines are cut to 599 characters by snprintf.
  std::snprintf(line, sizeof line, format, text);
  myNSLog(line);
}

// A saved answer as the note keeps its text: Shift-JIS for Japanese popup
// notes, the system encoding otherwise; at most 255 bytes.
std::string NoteText(const std::string& utf8) {
  // Invalid UTF-8 becomes a fixed marker text, which is then stored as the note's text.
  if (!IsValidUTF8(utf8)) return "[conv from UTF8 failed]";
  std::string out = utf8;
  if (PopupJobNotes().japanese &&
      !ConvertBytes(utf8, kPPDEncodingUTF8, kPPDEncodingShiftJIS, &out))
    return "[conv UTF8 to MR or SJ failed]";
  // The 255-byte limit applies after conversion, so it counts Shift-JIS bytes for Japanese notes.
  if (out.size() > 255) out.resize(255);
  return out;
}

}  // namespace

PDEDataStore& CurrentPDEDataStore() { return gStore ? *gStore : gEmptyStore; }
void SetPDEDataStore(PDEDataStore* store) { gStore = store; }

void ReadPUJNPrefs(PPDXControls& controls, PDEDataStore& store) {
  std::string record;
  int err = store.VXPDEDataRead("PopupJnData", &record);
  // A read error is logged and nothing in the model changes, prefsRead included.
  if (err != 0) {
    char line[96];
    std::snprintf(line, sizeof line, "KAVPPD::ReadPUJNPrefs: VXPDEDataRead anErr %d", err);
    myNSLog(line);
    return;
  }
  if (record.empty()) {
    myNSLog("There are no preferences in the accounting popup file.");
    return;
  }
  // Set before the enable check, so a disabled record still counts as read.
  PopupJobNotes().prefsRead = true;
  // Missing flag characters count as '0': record "1" gives enable '1', setting '0', show-last '0'.
  char enable = record.size() > 0 ? record[0] : '0';
  char setting = record.size() > 1 ? record[1] : '0';
  char showLast = record.size() > 2 ? record[2] : '0';
  char flags[80];
  std::snprintf(flags, sizeof flags, "KAVPPD::ReadPUJNPrefs: Enable/Setting/ShowLast '%c%c%c' ",
                enable, setting, showLast);
  myNSLog(flags);

  std::vector<std::string> lines(10);
  // Lines start after the three flags: "110*Acct\n1234" gives lines[0] "*Acct" and lines[1]
  // "1234", the other eight stay empty; lines past ten are ignored.
  size_t pos = record.size() > 3 ? 3 : record.size();
  for (size_t i = 0; i < lines.size() && pos < record.size(); ++i) {
    size_t end = record.find('\n', pos);
    if (end == std::string::npos) end = record.size();
    lines[i] = record.substr(pos, end - pos);
    pos = end + 1;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i % 2 == 0) {
      char format[64];
      // The doubled %% leaves a literal %s in the built format for Log; entries are numbered 1 to
      // 5.
      std::snprintf(format, sizeof format, "KAVPPD::ReadPUJNPrefs %zu '%%s' \n", i / 2 + 1);
      Log(format, lines[i].c_str());
    } else {
      // The saved answer of a secret note (a password, say) is never logged.
      const std::string& keyword = lines[i - 1];
      const bool secret = IsSecretKeyName(keyword) || IsSecretControl(controls.FindJobNote(keyword.c_str(), true));
      Log("KAVPPD::ReadPUJNPrefs   '%s' \n", secret ? MaskedSecretOf(lines[i]).c_str() : lines[i].c_str());
    }
  }

  if (enable == '0') {
    myNSLog("The accounting popup feature is disabled.");
    return;
  }
  if (PPDXBooleanControl* b = controls.FindBoolean("*VXDisplayJobTracking", true)) {
    b->SetValue(enable == '1');
    b->SetDefaultValue(enable == '1');
  }
  if (PPDXPopupControl* p = controls.FindPopup("*VXAccountSetting", true)) {
    // Setting '1' selects item 1; any other character selects item 2.
    int index = setting == '1' ? 1 : 2;
    p->SetValue(index);
    p->SetDefaultValue(index);
  }
  if (PPDXBooleanControl* b = controls.FindBoolean("*VXAccountShowLast", true)) {
    b->SetValue(showLast == '1');
    b->SetDefaultValue(showLast == '1');
  }
  for (PPDXJobNote* note = controls.FirstJobNote(); note; note = controls.NextJobNote()) {
    if (!note->IsPopupJN()) continue;
    std::string text;
    // The first matching keyword wins; a popup note with no saved pair gets empty text, clearing
    // any earlier notes.
    for (size_t i = 0; i < 5; ++i)
      if (note->Keyword() && lines[2 * i] == note->Keyword()) {
        text = NoteText(lines[2 * i + 1]);
        break;
      }
    note->SetNotes(text.c_str());
    note->SetDefaultNotes(text.c_str());
  }
}

}  // namespace orlix
