// UI_Panel: the settings list exchanged with the JP module, watermarks, and
// the full job-properties round trip.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "jobticket/model_lookup.h"
#include "panel/bonjour_module_controller.h"
#include "host/host.h"
#include "panel/orlix_features_pde.h"
#include "panel/panel_state.h"
#include "panel/panel_view.h"
#include "panel/pde_data.h"
#include "panel/string_tables.h"
#include "panel/ui_panel.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/model_options.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "serverdata/jp_conversation.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/wide_text.h"

namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// Text that fails to convert becomes an empty wide string instead of an error, so a bad key or
// value is sent as empty.
std::wstring Wide(const std::string& text) { return orlix::Utf8ToWide(text).value_or(std::wstring()); }

// UTF-8 of at most `limit` bytes, never cutting a character in two.
std::string Narrow(const wchar_t* text, std::size_t limit) {
  // A null input gives an empty string; the cut then uses the UTF-8 prefix length, so a multi-byte
  // character that would straddle `limit` is dropped whole.
  std::string out = text ? orlix::WideToUtf8(text) : std::string();
  out.resize(orlix::Utf8PrefixLength(out, limit));
  return out;
}

// Searching backwards from position 0 can only match at the start, so this is a prefix test.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Materialises pairs as a list from the heap allocator.
orlix::SdmListPtr MakeList(const Pairs& pairs) {
  // The list header and its items come from the same heap allocator, and the deleter is given that
  // handle so it can release them through it.
  orlix::SDMAllocHandle heap = orlix::HeapSdmAllocator();
  orlix::SdmListPtr list(static_cast<SDMKeyValueList*>(orlix::SdmAllocate(heap, sizeof(SDMKeyValueList))),
                         orlix::SdmListDeleter(heap));
  if (!list) return list;
  // An empty `pairs` gives a list with no items, and `count` is left as the allocator returned it.
  if (pairs.empty()) return list;
  list->items = static_cast<SDMKeyValue*>(orlix::SdmAllocate(heap, pairs.size() * sizeof(SDMKeyValue)));
  if (!list->items) return list;
  for (const auto& [key, value] : pairs) {
    // `count` grows by one per pair, so after the loop it equals `pairs.size()`.
    SDMKeyValue& item = list->items[list->count++];
    AllocAndAssignValue(heap, &item.key, key.c_str());
    AllocAndAssignValue(heap, &item.value, value.c_str());
  }
  return list;
}

// A job note can share a keyword with the popup it accompanies (for example *VXSimulation), so
// notes are skipped to reach the real control.
PPDXControl* NonNoteControl(PPDXControls* controls, const char* keyword) {
  for (PPDXControl* c : controls->All())
    if (c->Type() != kCntlJobNote && c->Keyword() && std::strcmp(c->Keyword(), keyword) == 0) return c;
  return nullptr;
}

// The key keeps its leading "*" (for example "*VXSpotPriority"), and the text is stored as a plist
// string value.
void SetSetting(PMPrintSettings settings, const std::string& key, const std::string& text) {
  orlix::PlistValue value(text);
  PMPrintSettingsSetValue(settings, key, &value);
}

void AddToList(orlix::WideKeyValueList& list, const std::string& key, const std::string& value) {
  // `key` arrives with its leading "*", which is dropped: "*PadCover1" is stored as "PadCover1".
  list.Add(Wide(key.substr(1)), Wide(value));
}

}  // namespace

orlix::SdmListPtr UI_Panel::GetDefaultSettings() {
  Pairs pairs;
  // With no data object, model or controls, an empty list is returned and none of the fields below
  // is touched.
  KAVPPD* model = data_ ? data_->model() : nullptr;
  PPDXControls* controls = model ? model->GetControls() : nullptr;
  if (!controls) return MakeList(pairs);
  const char* utf8 = orlix::SpecialOptionValue(model, "*VXUTF8_Version");
  // A missing *VXUTF8_Version option sets version 0.
  orlix::SetUTF8Version(utf8 ? std::atoi(utf8) : 0);
  const bool bidi = data_->isBIDIEnabled();
  const bool custom = data_->customPageSize();

  // Rebuilt on each call, because the indices recorded below are positions in this call's list.
  fields_.installedOptions.clear();
  int options = orlix::DisplayOptions();
  for (PPDXControl* c : controls->All()) {
    if (!c->OkayToDisplay(options) || !c->Keyword()) continue;
    const std::string keyword = c->Keyword();
    // These exclusions are not dropped: special chromata controls under two-way, the control bar
    // and CustomPrintSize are sent after the loop from their notes or as computed values. A custom
    // page size replaces PageSize with "Custom".
    if (bidi && PDEData::isSpecialChromataControl(keyword.c_str())) continue;
    if (keyword == "*VXControlBar" || keyword == "*CustomPrintSize") continue;
    if (keyword == "*PageSize" && custom) continue;
    // Under two-way, a dynamic popup that still holds its default is left out of the list.
    if (bidi && c->IsDynamic())
      if (auto* popup = dynamic_cast<PPDXPopupControl*>(c); popup && popup->GetValue() == popup->DefaultValue())
        continue;
    PPDXElement* parent = c->GetParent();
    if (parent && parent->Keyword() && std::strcmp(parent->Keyword(), "VXPPInstallableOptions") == 0) {
      char index[16];
      // The index is the position the next pair will take. With three pairs already listed it
      // appends "3,", so the field reads like "3,7,".
      std::snprintf(index, sizeof index, "%d,", static_cast<int>(pairs.size()));
      fields_.installedOptions += index;
    }
    // The leading "*" is stripped; SetUpdatedSettings puts it back.
    pairs.emplace_back(Wide(keyword.substr(keyword[0] == '*' ? 1 : 0)),
                       Wide(c->CopyCurrentControlValueString().value_or("")));
  }
  if (PPDXControl* cps = controls->Find("*CustomPrintSize", true)) {
    PPDXControl* printSize = controls->Find("*VXPrintSize", true);
    std::string printSizeValue = printSize ? printSize->CopyCurrentControlValueString().value_or("") : "";
    // Only when *VXPrintSize exists and is not "CustomPrintSize" (any case) is "False" sent.
    // Without *VXPrintSize the custom size's own value goes out.
    bool notCustom = printSize && strcasecmp(printSizeValue.c_str(), "CustomPrintSize") != 0;
    pairs.emplace_back(L"CustomPrintSize", notCustom ? L"False" : Wide(cps->CopyCurrentControlValueString().value_or("")));
  }
  if (custom) {
    pairs.emplace_back(L"PageSize", L"Custom");
    pairs.emplace_back(L"CustomPageSize", Wide(custom_page_size_text_));
  }
  if (bidi) {
    // The control-bar note is sent only if the popup has no default keyword or its current value
    // differs from it.
    if (auto* bar = controls->FindPopup("*VXControlBar", true)) {
      const char* def = bar->GetDefaultKeyword();
      std::string current = bar->CopyCurrentControlValueString().value_or("");
      PPDXJobNote* note = controls->FindJobNote("*VXControlBar", true);
      if (note && (!def || current != def)) pairs.emplace_back(L"VXControlBar", Wide(note->CopyNotes()));
    }
    for (const char* keyword : {"*VXOutProfile", "*VXSimulation", "*VXRGBOverride", "*VXSpotPriority", "*VXGrayOverride"})
      if (PPDXJobNote* note = controls->FindJobNote(keyword, true))
        pairs.emplace_back(Wide(keyword + 1), Wide(note->CopyNotes()));
  }
  orlix::WatermarkList& wm = data_->watermarks();
  // Selection index to 1-based number: index 2 is sent as "3", and no selection (-1) as "0".
  pairs.emplace_back(L"*VX_WATERMARK", std::to_wstring(wm.selected() >= 0 ? wm.selected() + 1 : 0));
  std::wstring firstPage = L"False";
  if (KAVWatermark* selected = wm.Selected()) {
    orlix::PlistValue stored;
    // A value stored in the print settings wins over the watermark's own flag and is written back
    // into the watermark. It is read as integer first, then real, then boolean.
    if (PMPrintSettingsGetValue(data_->printSettings(), "WatermarkFirstPageInfo", &stored) == orlix::kHostOk &&
        (stored.AsInteger() || stored.AsReal() || stored.AsBoolean())) {
      bool on = stored.AsInteger() ? *stored.AsInteger() != 0
                : stored.AsReal()  ? *stored.AsReal() != 0
                                   : *stored.AsBoolean();
      firstPage = on ? L"True" : L"False";
      selected->SetFirstPageOnly(firstPage.c_str());
    } else {
      firstPage = selected->first_page_only() ? L"True" : L"False";
    }
  }
  pairs.emplace_back(L"*VX_WATERMARK_FIRSTPAGEONLY", firstPage);
  for (const auto& slot : data_->paperCatalog()) pairs.emplace_back(slot.key, slot.value);
  // The same copy count goes out under two keys.
  std::wstring copies = std::to_wstring(data_->GetNumCopiesFromOS());
  pairs.emplace_back(L"*VX_COPIES", copies);
  pairs.emplace_back(L"num copies", copies);
  // Only without an *VXOrientation control is one synthesised: host orientation 1 or 3 reads as
  // Portrait, anything else as Landscape.
  if (!controls->Find("*VXOrientation", true)) {
    int o = data_->orientation();
    pairs.emplace_back(L"*VXOrientation", (o == 1 || o == 3) ? L"Portrait" : L"Landscape");
  }
  // Entries with empty keys are skipped.
  for (orlix::WideKeyValueList* list :
       {&data_->mixedMediaList(), &data_->padCoverList(), &data_->slipSheetList(), &data_->coverPageList()})
    for (const auto& e : list->entries())
      if (!e.key.empty()) pairs.emplace_back(e.key, e.value);
  return MakeList(pairs);
}

void UI_Panel::SetUpdatedSettings(const SDMKeyValueList* list) {
  // Returns before clearing anything, so a null list or a missing model leaves the four lists as
  // they were.
  if (!data_ || !list || !data_->model()) return;
  PPDXControls* controls = data_->model()->GetControls();
  if (!controls) return;
  // The four lists are emptied first, so the returned list replaces their contents rather than
  // adding to them.
  data_->mixedMediaList().Clear();
  data_->padCoverList().Clear();
  data_->coverPageList().Clear();
  data_->slipSheetList().Clear();
  const bool bidi = data_->isBIDIEnabled();
  std::size_t nextSlot = 0;
  PMPrintSettings settings = data_->printSettings();
  for (std::uint64_t i = 0; list->items && i < list->count; ++i) {
    const SDMKeyValue& item = list->items[i];
    if (!item.key) continue;
    // The key is cut to 63 bytes and the value to 1024 before the "*" is restored, so lookups use
    // the same form as the model's keywords.
    std::string key = "*" + Narrow(item.key, 63);
    std::string value = Narrow(item.value, 1024);
    PPDXControl* control = controls->Find(key.c_str(), true);

    // The chains that follow do not exclude each other: a key is checked against each chain in
    // turn and can be handled by more than one.
    if (key == "*VX_WATERMARK") {
      long n = std::strtol(value.c_str(), nullptr, 10);
      // "0" clears the selection, 1..20 select index n-1, and anything else, including "25" or
      // "-2", selects index 19.
      data_->watermarks().Select(n == 0 ? -1 : (n >= 1 && n <= 20) ? static_cast<int>(n - 1) : 19);
    } else if (key == "*VX_WATERMARK_FIRSTPAGEONLY") {
      if (KAVWatermark* wm = data_->watermarks().Selected()) wm->SetFirstPageOnly(Wide(value).c_str());
    } else if (key == "*VX_COPIES") {
      data_->setCopies(std::atoi(value.c_str()));
    }
    if (StartsWith(key, "*RangeProp") || StartsWith(key, "*RangeNum") || StartsWith(key, "*Chapters") ||
        StartsWith(key, "*SubsetFinishing") || StartsWith(key, "*MM_A")) {
      AddToList(data_->mixedMediaList(), key, value);
    } else if (StartsWith(key, "*PadCover")) {
      AddToList(data_->padCoverList(), key, value);
    } else if (StartsWith(key, "*CoverPage_")) {
      AddToList(data_->coverPageList(), key, value);
    } else if (StartsWith(key, "*SlipSheet_")) {
      AddToList(data_->slipSheetList(), key, value);
    }
    // Paper-catalog keys fill the slots in arrival order; once every slot is taken, further ones
    // are ignored. Each stored key is cut to kPaperCatalogKeyChars wide characters.
    if (StartsWith(key, "*VXPCMID") || StartsWith(key, "*VXPCName") || StartsWith(key, "*VXCoverSizePCMID") ||
        StartsWith(key, "*VXCoverSizePCName")) {
      if (nextSlot < data_->paperCatalog().size()) {
        data_->paperCatalog()[nextSlot].key = Wide(key.substr(1)).substr(0, orlix::kPaperCatalogKeyChars);
        data_->SetPaperCatalogValue(nextSlot, Wide(value));
        ++nextSlot;
        // The same pair is also written into the print settings under the starred key.
        SetSetting(settings, key, value);
      }
    }
    // Under two-way, these keywords are kept in a job note, and only the last branch applies the
    // value to a control directly.
    if (bidi && PDEData::isSpecialChromataControl(key.c_str())) {
      if (PPDXJobNote* note = EnsureJobNote(key.c_str())) note->SetUTF8Notes(value);
      if (key == "*VXSimulation" || key == "*VXOutProfile" || key == "*VXRGBOverride") {
        if (auto* popup = dynamic_cast<PPDXPopupControl*>(NonNoteControl(controls, key.c_str()))) {
          bool present = false;
          // A value the popup does not offer is appended as an item, with the value as both
          // keyword and text, so that it can be selected.
          for (const auto& it : popup->Items()) present = present || it->keyword() == value;
          if (!present) popup->AppendPopupItem(_PopupItem::Make(value, value, ""));
          popup->SetKeywordSelect(value.c_str(), true);
        }
      } else if (key == "*VXSpotPriority" || key == "*VXGrayOverride") {
        SetSetting(settings, key, value);
      }
    } else if (bidi && (key == "*PresetName" || key == "*PresetType" || key == "*PresetTimestampModified")) {
      if (PPDXJobNote* note = EnsureJobNote(key.c_str())) note->SetUTF8Notes(value);
    } else if (bidi && key == "*VXControlBar") {
      if (PPDXPopupControl* popup = controls->FindPopup("*VXControlBar", true)) {
        if (PPDXJobNote* note = EnsureJobNote(key.c_str())) note->SetUTF8Notes(value);
        popup->SetCurrentControlWithCFString(value);
      } else if (PPDXBooleanControl* b = controls->FindBoolean("*VXControlBar", true)) {
        b->SetCurrentControlWithCFString(value);
      }
    } else if (control) {
      control->SetCurrentControlWithCFString(value);
    }
  }
  // The quick-access pane is redrawn once, after every pair has been applied.
  DrawUserPane();
}

void UI_Panel::GetWatermarks(orlix::JPSessionFields& fields) {
  if (!data_) return;
  orlix::WatermarkList& wm = data_->watermarks();
  // Loaded from preferences first; the defaults below are used only when nothing was loaded.
  data_->GetWatermarksFromPreferences();
  if (wm.count() == 0) {
    // Nothing stored for this queue: the five offered by the bundle.
    static const char* const kDefaults[] = {
        "0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,DRAFT",
        "0,0,0,200,200,200,0,0,0,450,0,0,60,Helvetica,CONFIDENTIAL",
        "0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,COPY",
        "0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,URGENT",
        "0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,SAMPLE",
    };
    // The selection is saved before the defaults are added and put back afterwards.
    int selected = wm.selected();
    for (int i = 0; i < 5; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "Watermark%d", i);
      wm.Add(orlix::Localized("Localizable", key, kDefaults[i]).text.c_str());
    }
    wm.Select(selected);
  }
  fields.watermarks.clear();
  // Each field's id is the watermark's index as decimal text ("0", "1", …), and its name is the
  // watermark's description.
  for (std::size_t i = 0; i < wm.count(); ++i)
    fields.watermarks.push_back(orlix::JPWatermarkField{std::to_string(i), wm.At(i)->description()});
}

void UI_Panel::UpdateWatermarks(const orlix::JPSessionFields& fields) {
  if (!data_) return;
  orlix::WatermarkList& wm = data_->watermarks();
  // The list is rebuilt from the returned names alone, and the selected index is reapplied to the
  // new list by position.
  int selected = wm.selected();
  wm.Clear();
  for (const auto& f : fields.watermarks) wm.Add(f.name.c_str());
  wm.Select(selected);
}

void UI_Panel::LaunchJobProperties(int action) {
  if (!data_) return;
  // The settings list is built before the watermarks are gathered. It also refreshes
  // `fields_.installedOptions`.
  orlix::SdmListPtr list = GetDefaultSettings();
  GetWatermarks(fields_);
  fields_.ppdLocation = data_->EnsurePPDCopy();
  if (data_->isBIDIEnabled()) {
    // Under two-way, action 4 ends at the alert, before any button is disabled or the block is
    // written.
    if (action == 4) {
      ShowInvalidAddressAlert();
      return;
    }
    fields_.bidi = "1";
    // The address comes from the address dialog when there is one, otherwise from the remembered
    // address.
    fields_.printerAddress = address_dialog_ ? address_dialog_->getprinterIPField() : data_->GetTandemPrinterAddress();
  } else {
    fields_.bidi = "0";
  }
  if (view_) {
    view_->SetButtonEnabled(orlix::PanelButton::kFullProperties, false);
    view_->SetButtonEnabled(orlix::PanelButton::kDefaults, false);
    view_->SetButtonEnabled(orlix::PanelButton::kCustomizeQuickAccess, false);
    view_->SetQuickAccessEnabled(false);
    view_->SetButtonEnabled(orlix::PanelButton::kAddressConfigure, false);
    view_->SetButtonEnabled(orlix::PanelButton::kAddressBidiCheckBox, false);
  }
  // The result starts at "-1". If no conversation writes another value, for example when the list
  // could not be allocated, OnJPReturn handles the round trip as a failure.
  fields_.result = "-1";
  fields_.serverLanguageCode = orlix::CurrentServerLanguageCode();
  FillSharedBlock(list.get());
  if (list) RunConversation(*list);
  // The list is freed before OnJPReturn, which may call this method again.
  list.reset();
  OnJPReturn();
}

void UI_Panel::FillSharedBlock(const SDMKeyValueList* settings) {
  if (!block_) return;
  orlix::StoreSessionFields(*block_, fields_);
  // The settings are copied after the session fields, and the result is written last.
  if (settings) Create_SharedMemoryList_From_SDMList(block_.get(), settings);
  orlix::SetSharedField(block_->result, sizeof block_->result, fields_.result);
}

void UI_Panel::RunConversation(const SDMKeyValueList& settings) {
  if (!block_) return;
  PublishSharedBlock();
  const orlix::JPRunner& standIn = orlix::CurrentJPRunner();
  if (!standIn) {
    if (orlix::OpenJPModule() == nullptr) {
      // Nothing to open: say so and where it was looked for, and go back to
      // the pane with the settings unchanged (not the two-way alert).
      ShowJPModuleMissingAlert();
      // Result "1" makes OnJPReturn just redraw the pane.
      orlix::SetSharedField(block_->result, sizeof block_->result, "1");
      return;
    }
    mainJP();
    return;
  }
  // The stand-in answers as the module would: through the block.
  orlix::JPSessionFields answer = fields_;
  orlix::SdmListPtr edited;
  standIn(settings, answer, &edited);
  orlix::SetSharedField(block_->result, sizeof block_->result, answer.result);
  // Unless the result is "0", the settings and watermarks in the block are left as filled.
  if (answer.result != "0") return;
  if (edited) Create_SharedMemoryList_From_SDMList(block_.get(), edited.get());
  // At most kSharedMaxWatermarks names are copied, and the count written is the number actually
  // copied.
  std::size_t marks = std::min(answer.watermarks.size(), kSharedMaxWatermarks);
  for (std::size_t i = 0; i < marks; ++i)
    orlix::SetSharedField(block_->watermarkNames[i], sizeof block_->watermarkNames[i], answer.watermarks[i].name);
  orlix::SetSharedField(block_->watermarkCount, sizeof block_->watermarkCount, std::to_string(marks));
}

void UI_Panel::OnJPReturn() {
  if (OrlixFeaturesPDE* panel = orlix::PanelState().current) panel->writeLocalJPPresetsToDynamicPPD();
  std::setlocale(LC_ALL, "C");
  const bool bidi = data_ && data_->isBIDIEnabled();
  if (view_) {
    view_->SetButtonEnabled(orlix::PanelButton::kFullProperties, true);
    view_->SetButtonEnabled(orlix::PanelButton::kDefaults, true);
    view_->SetButtonEnabled(orlix::PanelButton::kCustomizeQuickAccess, true);
    view_->SetQuickAccessEnabled(true);
    if (bidi) view_->SetButtonEnabled(orlix::PanelButton::kAddressConfigure, false);
    view_->SetButtonEnabled(orlix::PanelButton::kAddressBidiCheckBox, true);
  }
  // The result is taken from the block; without a block it is read as "-1".
  fields_.result = block_ ? std::string(orlix::SharedField(block_->result, sizeof block_->result)) : "-1";
  long result = std::strtol(fields_.result.c_str(), nullptr, 10);
  if (result == -1) {
    OrlixFeaturesPDE* panel = orlix::PanelState().current;
    bool cont = panel ? panel->showBiDiError() : false;
    // Continue with two-way on turns two-way off and reopens the window with action 1. With
    // two-way now off, a second failure ends at the pane instead of looping.
    if (cont && bidi) {
      // Two-way off and the window again, without the server.
      TurnTwoWayOff();
      LaunchJobProperties(1);
    } else {
      // Cancel, or the conversation failed with two-way already off:
      // opening it again would fail the same way.
      DrawUserPane();
    }
  } else if (result == 0) {
    SDMKeyValueList* raw = nullptr;
    // Settings and watermarks are applied only if the block converts back into a list; otherwise
    // nothing changes.
    if (Create_SDMList_From_SharedMemoryList(&raw, block_.get()) == 0) {
      orlix::SdmListPtr edited(raw);
      // The watermarks are applied before the settings because a *VX_WATERMARK pair selects by
      // index in the rebuilt list. They are saved to preferences last.
      fields_.watermarks = orlix::SessionWatermarks(*block_);
      UpdateWatermarks(fields_);
      SetUpdatedSettings(edited.get());
      if (data_) data_->SaveWatermarksToPreferences();
    }
  } else if (result == 1) {
    DrawUserPane();
  } else if (bidi) {
    ShowInvalidAddressAlert();
  }
}

void UI_Panel::ShowJPModuleMissingAlert() {
  if (!view_) return;
  orlix::AlertRequest alert;
  alert.title = orlix::Localized("Localizable", "JP_MODULE_MISSING",
                                 "The full job properties cannot be opened: the Job Properties module "
                                 "(liborlixjp.so) could not be loaded.");
  orlix::LocalizedText where =
      orlix::Localized("Localizable", "JP_MODULE_SEARCHED", "Looked for it in:");
  // Each searched place is appended on a line of its own.
  for (const std::string& place : orlix::JPModuleSearchedPlaces()) where.text += "\n" + place;
  where.key.clear();  // the places make it a text of its own
  alert.message = where;
  alert.buttons = {orlix::Localized("BidiStrings", "OK", "OK")};
  view_->RunAlert(alert);
}

void UI_Panel::TurnTwoWayOff() {
  if (address_dialog_) address_dialog_->setBIDIStatusON(false);
  // The remembered address is cleared, and two-way is turned off in it too.
  if (data_) data_->SetTandemPrinterAddress("", false);
}

namespace orlix {
namespace {
JPRunner& Runner() {
  // Function-local static, created on first use. While it is empty, RunConversation opens the real
  // module instead.
  static JPRunner runner;
  return runner;
}
}  // namespace
void SetJPRunner(JPRunner runner) { Runner() = std::move(runner); }
const JPRunner& CurrentJPRunner() { return Runner(); }

// Each field is copied into its fixed-size slot. The panel's ppdName goes into the pluginName
// slot.
void StoreSessionFields(SharedMemoryList& b, const JPSessionFields& fields) {
  SetSharedField(b.bidi, sizeof b.bidi, fields.bidi);
  SetSharedField(b.printerAddress, sizeof b.printerAddress, fields.printerAddress);
  SetSharedField(b.ppdLocation, sizeof b.ppdLocation, fields.ppdLocation);
  SetSharedField(b.installedOptions, sizeof b.installedOptions, fields.installedOptions);
  SetSharedField(b.pluginName, sizeof b.pluginName, fields.ppdName);
  SetSharedField(b.pluginVersion, sizeof b.pluginVersion, fields.pluginVersion);
  SetSharedField(b.ppdVersion, sizeof b.ppdVersion, fields.ppdVersion);
  // Watermarks beyond kSharedMaxWatermarks are not stored, and the count written matches the ids
  // and names stored.
  std::size_t marks = std::min(fields.watermarks.size(), kSharedMaxWatermarks);
  for (std::size_t i = 0; i < marks; ++i) {
    SetSharedField(b.watermarkIds[i], sizeof b.watermarkIds[i], fields.watermarks[i].id);
    SetSharedField(b.watermarkNames[i], sizeof b.watermarkNames[i], fields.watermarks[i].name);
  }
  SetSharedField(b.watermarkCount, sizeof b.watermarkCount, std::to_string(marks));
}

std::vector<JPWatermarkField> SessionWatermarks(const SharedMemoryList& b) {
  std::vector<JPWatermarkField> marks;
  // The count is read with kSharedMaxWatermarks as its bound, and the ids and names are read from
  // that many slots.
  std::size_t count = SharedFieldCount(b.watermarkCount, sizeof b.watermarkCount, kSharedMaxWatermarks);
  for (std::size_t i = 0; i < count; ++i)
    marks.push_back(JPWatermarkField{std::string(SharedField(b.watermarkIds[i], sizeof b.watermarkIds[i])),
                                     std::string(SharedField(b.watermarkNames[i], sizeof b.watermarkNames[i]))});
  return marks;
}

}  // namespace orlix
