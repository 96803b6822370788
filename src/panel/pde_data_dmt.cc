// PDEData: the administrator's customization carried in the PPD: settings
// hidden from or locked on the quick-access panel, and fixed values.
#include <string>
#include <string_view>

#include "panel/pde_data.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "serverdata/cutil_xml.h"
#include "serverdata/wide_text.h"

namespace orlix {

// Whether the entry for `keyword` in the `open`...`close` list of the
// UI-Modification section carries `marker` before its "/>".
bool DMTListMarks(const char* text, const char* keyword, std::string_view open, std::string_view close,
               std::string_view marker) {
  if (!text || !keyword) return false;
  std::string_view doc(text);
  std::string_view key(keyword);
  std::size_t star = key.find('*');
  // Everything up to and including the first "*" is dropped, so "*VXDuplex" is searched as
  // "VXDuplex".
  if (star != std::string_view::npos) key.remove_prefix(star + 1);
  std::size_t section = doc.find("<Category name=\"UI-Modification\">");
  // Only the first UI-Modification category is searched.
  if (section == std::string_view::npos) return false;
  std::size_t categoryEnd = doc.find("</Category>", section);
  if (categoryEnd == std::string_view::npos) return false;
  // The list's opening tag is searched from the category start; only its closing tag has to lie
  // inside the category.
  std::size_t listStart = doc.find(open, section);
  if (listStart == std::string_view::npos) return false;
  std::size_t listEnd = doc.find(close, listStart);
  if (listEnd == std::string_view::npos || listEnd > categoryEnd) return false;
  // The entry is the first occurrence of the quoted name after the list's start; "VXDuplex" is
  // searched as "\"VXDuplex\"", and a hit past the closing tag gives false.
  std::string quoted = "\"" + std::string(key) + "\"";
  std::size_t entry = doc.find(quoted, listStart);
  if (entry == std::string_view::npos || entry > listEnd) return false;
  std::size_t entryEnd = doc.find("/>", entry);
  std::size_t mark = doc.find(marker, entry);
  // The marker must lie between the entry's name and the next "/>". When no "/>" follows, any
  // later marker counts.
  return mark != std::string_view::npos && (entryEnd == std::string_view::npos || mark < entryEnd);
}

}  // namespace orlix

namespace {

// Compares at most prefix.size() characters, so a text shorter than the prefix fails.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void SetSetting(PMPrintSettings settings, const std::string& key, const std::string& text) {
  orlix::PlistValue value(text);
  PMPrintSettingsSetValue(settings, key, &value);
}

// Replaces entry `next` of `list` (appending when it is new) and moves on.
void PutEntry(orlix::WideKeyValueList& list, std::size_t& next, const std::wstring& key, const std::wstring& value) {
  // Once next reaches capacity, further entries are dropped. Otherwise the list grows only when
  // needed: with count 3 and next 0, entry 0 is overwritten and the count stays 3.
  if (next >= list.capacity()) return;
  if (next >= list.count()) list.SetCount(next + 1);
  list.At(next) = orlix::WideKeyValue{key, value};
  ++next;
}

}  // namespace

bool PDEData::dmtHides(const char* keyword) const {
  // dmtHides looks in the Show list for value="False", and dmtLocks looks in the Lock list for
  // value="True"; a null model gives false.
  return orlix::DMTListMarks(model_ ? model_->CustomizationText() : nullptr, keyword, "<Show>", "</Show>", "value=\"False\"");
}

bool PDEData::dmtLocks(const char* keyword) const {
  return orlix::DMTListMarks(model_ ? model_->CustomizationText() : nullptr, keyword, "<Lock>", "</Lock>", "value=\"True\"");
}

bool PDEData::dmtSetNonPPDKeys() {
  const char* text = model_ ? model_->CustomizationText() : nullptr;
  if (!text) return false;
  auto wide = orlix::Utf8ToWide(text);
  if (!wide) return false;
  // Only these two lists are emptied here; the slip-sheet and cover-page lists are written from
  // index 0 over what they held.
  mixed_media_.Clear();
  pad_cover_.Clear();
  std::size_t nextMixed = 0, nextPad = 0, nextSlip = 0, nextCover = 0, nextSlot = 0;
  CUtil::OverrideMap fixed;
  CUtil::GetControlKeyValFromDMTXmlData(*wide, fixed);
  PPDXControls* controls = model_->GetControls();
  // Each fixed pair is routed by key prefix into at most one server list and a print setting of
  // the same name. It is then separately matched against a job note and the custom print size, so
  // one pair may land in several places.
  for (const auto& [wkey, wvalue] : fixed) {
    std::string key = orlix::WideToUtf8(wkey);
    std::string value = orlix::WideToUtf8(wvalue);
    if (StartsWith(key, "RangeProp") || StartsWith(key, "RangeNum") || StartsWith(key, "Chapters") ||
        StartsWith(key, "SubsetFinishing") || StartsWith(key, "MM_A")) {
      PutEntry(mixed_media_, nextMixed, wkey, wvalue);
      SetSetting(print_settings_, key, value);
    } else if (StartsWith(key, "PadCover")) {
      PutEntry(pad_cover_, nextPad, wkey, wvalue);
      SetSetting(print_settings_, key, value);
    } else if (StartsWith(key, "SlipSheet_")) {
      PutEntry(slip_sheet_, nextSlip, wkey, wvalue);
      SetSetting(print_settings_, key, value);
    } else if (StartsWith(key, "CoverPage_")) {
      PutEntry(cover_page_, nextCover, wkey, wvalue);
      SetSetting(print_settings_, key, value);
    } else if (StartsWith(key, "VXPCMID") || StartsWith(key, "VXPCName") || StartsWith(key, "VXCoverSizePCMID") ||
               StartsWith(key, "VXCoverSizePCName")) {
      // Slots are filled in the map's iteration order, not by key name. A fifth matching key is
      // ignored, and the print setting for a slot key carries a leading "*".
      if (nextSlot < paper_catalog_.size()) {
        // Keys are cut to 19 characters.
        paper_catalog_[nextSlot].key = wkey.substr(0, orlix::kPaperCatalogKeyChars);
        SetPaperCatalogValue(nextSlot, wvalue);
        ++nextSlot;
        SetSetting(print_settings_, "*" + key, value);
      }
    }
    if (!key.empty() && controls) {
      // Every key, whichever prefix it matched, is also tried as a job note named "*" followed by
      // the key.
      if (PPDXJobNote* note = controls->FindJobNote(("*" + key).c_str(), true)) {
        note->SetUTF8Notes(value);
        SetSetting(print_settings_, key, value);
      }
    }
    if (key == "CustomPrintSize" && controls) {
      if (PPDXControl* c = controls->Find("*CustomPrintSize", true)) c->SetCurrentControlWithCFString(value);
      SetSetting(print_settings_, "CustomPrintSize", value);
    }
  }
  // Only the mixed-media and pad-cover counts are stored, under ".MMKey" and ".PadCov".
  orlix::PlistValue mm(static_cast<int>(mixed_media_.count()));
  PMPrintSettingsSetValue(print_settings_, ".MMKey", &mm);
  orlix::PlistValue pad(static_cast<int>(pad_cover_.count()));
  PMPrintSettingsSetValue(print_settings_, ".PadCov", &pad);
  return true;
}

bool PDEData::fetchHiddenKeysFromDMTXML(std::vector<std::string>* keys) const {
  const char* text = model_ ? model_->CustomizationText() : nullptr;
  // A null keys pointer or missing text answers false and leaves keys untouched.
  if (!text || !keys) return false;
  auto wide = orlix::Utf8ToWide(text);
  if (!wide) return false;
  CUtil::OverrideMap hidden;
  CUtil::GetHiddenKeyValFromDMTXmlData(*wide, hidden);
  // Appends to whatever keys already holds; each hidden key gets a leading "*", in the form the
  // keyword tables use.
  for (const auto& entry : hidden) keys->push_back("*" + orlix::WideToUtf8(entry.first));
  return true;
}
