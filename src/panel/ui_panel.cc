// UI_Panel: construction, the quick-access tree, the host's page size,
// defaults, the special colour job notes and the address dialog refresh.
#include "panel/ui_panel.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "customize/customize_pane_controller.h"
#include "jobticket/model_lookup.h"
#include "panel/bonjour_module_controller.h"
#include "host/host.h"
#include "panel/orlix_features_pde.h"
#include "panel/panel_state.h"
#include "panel/panel_view.h"
#include "panel/pde_bundle.h"
#include "panel/pde_data.h"
#include "panel/printer_address_check.h"
#include "panel/string_tables.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/model_options.h"
#include "ppdx/model_secrets.h"
#include "ppdx/option_tree.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/ppd_objects/ppdx_group.h"
#include "ppdx/ppd_objects/ppdx_groups.h"
#include "ppdx/ppd_objects/ppdx_shortcuts.h"

namespace {

// Each UI_Panel constructor sets this, so the latest panel wins. The destructor clears it only
// while it still points at that panel.
UI_Panel* gCurrentPanel = nullptr;
// Written by GetOSPageSize and emptied by the destructor.
std::string gSavedHostPageSizeName;  // at most 63 bytes

// Controls whose default values ResetControlsToDefault copies into the job notes of the same
// keyword.
constexpr const char* kSpecialNoteKeywords[] = {"*VXOutProfile", "*VXSimulation", "*VXRGBOverride",
                                                "*VXSpotPriority", "*VXGrayOverride"};
// Job notes that are emptied on reset.
constexpr const char* kPresetNoteKeywords[] = {"*PresetType", "*PresetName", "*PresetTimestampModified"};

// Empty until SetServerLanguageCodeProvider stores one. While it is empty,
// CurrentServerLanguageCode asks QueueServerLanguageCode instead.
orlix::LanguageCodeProvider& LanguageProvider() {
  static orlix::LanguageCodeProvider provider;
  return provider;
}

// Null when there is no data or no model, and callers test this before touching controls.
PPDXControls* Controls(PDEData* data) {
  return data && data->model() ? data->model()->GetControls() : nullptr;
}

bool InInstallableOptions(PPDXControl* c) {
  PPDXElement* parent = c->GetParent();
  return parent && parent->Keyword() && std::strcmp(parent->Keyword(), "VXPPInstallableOptions") == 0;
}

// The control a special job note mirrors: the one of the same keyword that
// is not itself a job note.
PPDXControl* ControlBesideNote(PPDXControls* controls, const char* keyword) {
  // Returns the first match in model order and never a job note of the same keyword.
  for (PPDXControl* c : controls->All())
    if (c->Type() != kCntlJobNote && c->Keyword() && std::strcmp(c->Keyword(), keyword) == 0) return c;
  return nullptr;
}

// The shown controls in model order (the iteration cursor stays untouched).
std::vector<PPDXControl*> ShownControls(PPDXControls* controls) {
  std::vector<PPDXControl*> out;
  if (!controls) return out;
  int options = orlix::DisplayOptions();
  for (PPDXControl* c : controls->All())
    if (c->OkayToDisplay(options)) out.push_back(c);
  return out;
}

// The paper dictionary of the host's print settings, or null.
std::optional<orlix::PlistDictionary> PaperInfo(PMPrintSettings settings) {
  orlix::PlistValue value;
  // Null when the host has no paper ticket or the ticket is not a dictionary. Otherwise it returns
  // a copy of the dictionary.
  if (PMPrintSettingsGetValue(settings, "com.apple.print.subTicket.paper_info_ticket", &value) != orlix::kHostOk)
    return std::nullopt;
  if (!value.AsDictionary()) return std::nullopt;
  return *value.AsDictionary();
}

double NumberAt(const orlix::PlistArray& array, std::size_t i) {
  // Out-of-range indexes and values that are neither real nor integer read as 0, so a short or odd
  // rectangle adds nothing to the size.
  if (i >= array.size()) return 0;
  if (array[i].AsReal()) return *array[i].AsReal();
  if (array[i].AsInteger()) return static_cast<double>(*array[i].AsInteger());
  return 0;
}

void AppendItemAndSelect(PPDXPopupControl* popup, const std::string& value) {
  bool present = false;
  for (const auto& item : popup->Items())
    if (item->keyword() == value) present = true;
  // An item of that keyword is added once; the same server value coming back
  // at every save must not grow the list.
  if (!present) popup->AppendPopupItem(_PopupItem::Make(value, value, ""));
  // The value is selected whether or not it was just added.
  popup->SetKeywordSelect(value.c_str(), true);
}

}  // namespace

namespace orlix {

void SetServerLanguageCodeProvider(LanguageCodeProvider provider) { LanguageProvider() = std::move(provider); }

std::string QueueServerLanguageCode();

std::string CurrentServerLanguageCode() { return LanguageProvider() ? LanguageProvider()() : QueueServerLanguageCode(); }

}  // namespace orlix

UI_Panel* UI_Panel::Current() { return gCurrentPanel; }

UI_Panel::UI_Panel(PDEData* data, orlix::PanelView* view)
    : data_(data),
      view_(view),
      pane_(std::make_unique<orlix::CustomizePaneController>(
          data ? data->model() : nullptr, data ? orlix::PanelRulesOf(*data) : orlix::PanelRules{})),
      block_(orlix::NewSharedMemoryList()) {
  // The resource folder is set only when the bundle opens.
  if (auto bundle = orlix::PDEBundle::Open(orlix::PDEBundlePath())) pane_->SetResourceFolder(bundle->ResourcesPath());
  gCurrentPanel = this;
  link_.block = block_.get();
  // The job-properties window's title, in the user's language.
  link_.windowTitle = orlix::Localized("BidiStrings", "Printing Preferences", "Printing Preferences").text;
  // Looks up the current features panel at each call, not at construction.
  link_.bidiDataCopy = [] {
    OrlixFeaturesPDE* panel = orlix::PanelState().current;
    return panel ? panel->getBidiDataCopy() : std::string();
  };
  // Captures this. The destructor unpublishes the link only if it is still the published one.
  link_.overrideDocument = [this]() -> std::optional<std::string> {
    const char* text = data_ && data_->model() ? data_->model()->CustomizationText() : nullptr;
    if (!text) return std::nullopt;
    return std::string(text);
  };
  if (data_ && data_->model()) link_.secretKeys = orlix::ModelSecretKeys(*data_->model());
  // The link is published before the null-data return, so a panel without data still provides its
  // block and title.
  PublishSharedBlock();
  if (!data_) return;
  data_->setOrientation(data_->GetPageOrientationFromOS());
  PopulatePPDTreeStructure();
  // GetOSPageSize returns true only for a host paper that is not one of the PPD's sizes.
  if (GetOSPageSize()) {
    data_->setCustomPageSize(true);
  } else {
    data_->setCustomPageSize(false);
    if (PPDXPopupControl* p = Controls(data_) ? Controls(data_)->FindPopup("*VXPrintSize", true) : nullptr)
      p->SetValue(1);
  }
  bool bidi = false;
  std::string address = data_->GetTandemPrinterAddress(&bidi);
  if (address.size() > 255) address.resize(255);
  // The printer address is stored only when bidi is on and the address is not empty. Otherwise
  // only bidi "0" is set.
  if (bidi && !address.empty()) {
    fields_.bidi = "1";
    fields_.printerAddress = address;
  } else {
    fields_.bidi = "0";
  }
  GetWatermarks(fields_);
  fields_.ppdLocation = data_->ppdCopyPath();
  KAVPPD* model = data_->model();
  if (model) {
    std::string plugin = model->PathToPDE() ? model->PathToPDE() : "";
    // ppdName is the last path component of the PDE up to its first blank, e.g. "/a/b/Foo
    // Bar.plugin" gives "Foo".
    std::size_t slash = plugin.rfind('/');
    std::string name = slash == std::string::npos ? plugin : plugin.substr(slash + 1);
    std::size_t blank = name.find(' ');
    fields_.ppdName = blank == std::string::npos ? name : name.substr(0, blank);
    // The Mac version keyword is preferred over the general one.
    const char* vx = model->VXVersionMac() ? model->VXVersionMac() : model->VXVersion();
    std::string version = vx ? vx : "";
    // Only 4.x versions other than 4.0 to 4.3 are passed on. "4.5" and "4.10" are kept, and "4.2"
    // and "5.0" are not. "4.3.1" is kept because only whole strings are compared.
    if (version.rfind("4.", 0) == 0 && version != "4" && version != "4.0" && version != "4.1" && version != "4.2" &&
        version != "4.3")
      fields_.ppdVersion = version;
  }
  fields_.serverLanguageCode = orlix::CurrentServerLanguageCode();
  orlix::SdmListPtr settings = GetDefaultSettings();
  FillSharedBlock(settings.get());
}

// Only this panel's own global pointer and link are cleared, so a newer panel's stay in place.
UI_Panel::~UI_Panel() {
  gSavedHostPageSizeName.clear();
  if (gCurrentPanel == this) gCurrentPanel = nullptr;
  if (orlix::CurrentJPPanelLink() == &link_) orlix::SetJPPanelLink(nullptr);
}

void UI_Panel::PublishSharedBlock() { orlix::SetJPPanelLink(&link_); }

void UI_Panel::PopulatePPDTreeStructure() {
  orlix::PPDTree& tree = Tree();
  // The tree is rebuilt from scratch on each call.
  tree.Clear();
  KAVPPD* model = data_ ? data_->model() : nullptr;
  if (!model) return;
  for (PPDXControl* c : model->GetShortcuts() ? model->GetShortcuts()->All() : std::vector<PPDXControl*>{}) {
    // Shortcuts the data allows that dmtHides does not hide are added first. GetPPDShortcuts then
    // adds the PPD's own.
    if (data_->MayBeShortcut(c) && !data_->dmtHides(c->Keyword()))
      tree.AddShortcut(c->Keyword() ? c->Keyword() : "", c->DisplayName());
  }
  data_->GetPPDShortcuts(tree);
  if (PPDXGroups* groups = model->GetGroups()) {
    int options = orlix::DisplayOptions();
    for (PPDXGroup* g : groups->All()) {
      if (!g->OkayToDisplay(options) || !g->Keyword()) continue;
      // Installable-options and scroll-pane groups never become tree groups, so their controls are
      // never placed.
      if (std::strcmp(g->Keyword(), "VXPPInstallableOptions") == 0 || std::strcmp(g->Keyword(), "VXScrollPane") == 0)
        continue;
      tree.AddGroup(g->Keyword(), g->DisplayName());
    }
  }
  for (PPDXControl* c : ShownControls(model->GetControls())) {
    CNTL_TYPE type = c->Type();
    // Only job notes, check boxes and popups that IsValidBasicPanelControl accepts are placed,
    // each in the first group whose keyword equals its parent's.
    if (type != kCntlJobNote && type != kCntlBoolean && type != kCntlPopup) continue;
    if (!data_->IsValidBasicPanelControl(c)) continue;
    PPDXElement* parent = c->GetParent();
    if (!parent || !parent->Keyword()) continue;
    for (std::size_t gi = 0; gi < tree.groups.size(); ++gi) {
      orlix::PPDTreeGroupNode& group = tree.groups[gi];
      if (group.keyword != parent->Keyword()) continue;
      if (tree.AddControl(group, c->Keyword() ? c->Keyword() : "", c->DisplayName())) {
        // A placed control that is also a shortcut gets a position of 100 times the group's
        // one-based index plus its index in the group. For example, the third control of the
        // second group gets 100*2+2 = 202. gi counts groups before the empty ones are dropped.
        if (orlix::PPDTreeShortcutNode* s = tree.FindShortcut(c->Keyword() ? c->Keyword() : ""))
          s->position = static_cast<int>(100 * (gi + 1) + group.controls.size() - 1);
      }
      break;
    }
  }
  std::erase_if(tree.groups, [](const orlix::PPDTreeGroupNode& g) { return g.controls.empty(); });
}

// Returns true only when the host's paper name is not a *PageSize choice. In that case the name
// and a width-height text are kept for a custom size.
bool UI_Panel::GetOSPageSize() {
  if (!data_) return false;
  auto paper = PaperInfo(data_->printSettings());
  if (!paper) return false;
  std::string name;
  if (const orlix::PlistValue* v = paper->Find("com.apple.print.PaperInfo.ppd.PMPaperName"); v && v->AsString())
    name = *v->AsString();
  else
    name = orlix::Localized("Localizable", "DocumentSizeCustom", "Custom").text;
  if (name.empty()) return false;
  gSavedHostPageSizeName = name.substr(0, 63);
  PPDXPopupControl* pageSize = Controls(data_) ? Controls(data_)->FindPopup("*PageSize", true) : nullptr;
  if (!pageSize) return false;
  // Resetting first leaves the default selected when the name is not a choice.
  pageSize->ResetToDefaultValue();
  pageSize->SetCurrentControlWithCFString(name);
  std::string value = pageSize->CopyCurrentControlValueString().value_or("");
  // A case-insensitive match means the host paper is a PPD size.
  if (strcasecmp(value.c_str(), name.c_str()) == 0) return false;
  // US Letter and US Legal count as PPD sizes under the names Letter and Legal.
  if (name == "US Letter" || name == "US Legal") {
    pageSize->SetCurrentControlWithCFString(name == "US Letter" ? "Letter" : "Legal");
    return false;
  }
  host_page_size_name_ = name;
  double width = 0, height = 0;
  if (const orlix::PlistValue* rect = paper->Find("com.apple.print.PaperInfo.PMUnadjustedPaperRect");
      rect && rect->AsArray()) {
    // Width and height add the absolute edges. Top -18, left -18, bottom 774 and right 594 give
    // 612 by 792.
    const orlix::PlistArray& r = *rect->AsArray();  // top, left, bottom, right
    width = std::fabs(NumberAt(r, 1)) + std::fabs(NumberAt(r, 3));
    height = std::fabs(NumberAt(r, 0)) + std::fabs(NumberAt(r, 2));
  }
  char text[64];
  // Gives e.g. "612.000000 792.000000", and snprintf cuts any longer text at 63 characters.
  std::snprintf(text, sizeof text, "%f %f", width, height);
  custom_page_size_text_ = text;
  data_->setCustomPageSize(true);
  return true;
}

PPDXJobNote* UI_Panel::EnsureJobNote(const char* keyword) {
  PPDXControls* controls = Controls(data_);
  if (!controls || !keyword) return nullptr;
  // An existing note is reused. Otherwise a new one is set up in the NPVXNotes group.
  if (PPDXJobNote* note = controls->FindJobNote(keyword, true)) return note;
  KAVPPD* model = data_->model();
  PPDXGroup* group = model->GetGroups() ? model->GetGroups()->Find("NPVXNotes", true) : nullptr;
  // The new note's name is the keyword without its first character, e.g. "*VXSimulation" gives
  // "VXSimulation".
  auto note = std::make_unique<PPDXJobNote>(keyword, std::string(keyword + 1), std::vector<std::string>{}, "", "",
                                            "UTF-8", true, 700, 0u, 0, model->GetUIConstraints());
  PPDXControl* placed = model->Tree().SetupControl(group, std::move(note), false);
  // Null when the placed control is not a job note.
  return dynamic_cast<PPDXJobNote*>(placed);
}

void UI_Panel::ResetControlsToDefault() {
  PPDXControls* controls = Controls(data_);
  if (!controls) return;
  // Each special note is synced again from its control's default value.
  for (const char* keyword : kSpecialNoteKeywords) {
    PPDXJobNote* note = controls->FindJobNote(keyword, true);
    if (!note) continue;
    PPDXControl* control = ControlBesideNote(controls, keyword);
    if (!control) break;
    control->ResetToDefaultValue();
    note->SetUTF8Notes(control->CopyCurrentControlValueString().value_or(""));
  }
  for (const char* keyword : kPresetNoteKeywords)
    if (PPDXJobNote* note = controls->FindJobNote(keyword, true)) note->SetNotes("");
  for (PPDXControl* c : controls->All()) {
    // Controls without a parent, installable options and *PageSize keep their values, so the
    // host's page size survives a reset.
    if (!c->GetParent() || InInstallableOptions(c)) continue;
    if (c->Keyword() && std::strcmp(c->Keyword(), "*PageSize") == 0) continue;
    c->ResetToDefaultValue();
  }
  // The watermark selection and the media, cover, slip-sheet and paper lists are cleared before
  // the pane is redrawn and initialization is marked done.
  data_->watermarks().Select(-1);
  data_->mixedMediaList().Clear();
  data_->padCoverList().Clear();
  data_->coverPageList().Clear();
  data_->slipSheetList().Clear();
  data_->ResetPaperCatalog();
  data_->dmtSetNonPPDKeys();
  DrawUserPane();
  orlix::PanelState().popup.doneInitializing = true;
}

void UI_Panel::makeJobNotesForSpecialControls() {
  PPDXControls* controls = Controls(data_);
  if (!controls || !data_->isBIDIEnabled()) return;
  for (const char* keyword : {"*VXOutProfile", "*VXSimulation", "*VXRGBOverride", "*VXControlBar", "*VXSpotPriority",
                              "*VXGrayOverride"}) {
    PPDXControl* control = ControlBesideNote(controls, keyword);
    if (!control) break;
    // Check boxes get no job note.
    if (control->Type() == kCntlBoolean) continue;
    auto value = control->CopyCurrentControlValueString();
    // An empty or missing value is replaced by the control's default before it is copied.
    if (!value || value->empty()) {
      control->ResetToDefaultValue();
      value = control->CopyCurrentControlValueString();
    }
    std::string text = value.value_or("");
    // For *VXSpotPriority and *VXGrayOverride the value is only selected. The other popups first
    // get it appended as an item if it is absent.
    bool plain = std::strcmp(keyword, "*VXSpotPriority") == 0 || std::strcmp(keyword, "*VXGrayOverride") == 0;
    if (auto* popup = dynamic_cast<PPDXPopupControl*>(control)) {
      if (!plain) AppendItemAndSelect(popup, text);
      else popup->SetKeywordSelect(text.c_str(), true);
    }
    // The note, created if needed, mirrors the control's text.
    if (PPDXJobNote* note = EnsureJobNote(keyword)) note->SetUTF8Notes(text);
  }
}

void UI_Panel::Show() {
  // Nothing happens without an address dialog or data.
  if (!address_dialog_ || !data_) return;
  bool bidi = false;
  std::string address = data_->GetTandemPrinterAddress(&bidi);
  address_dialog_->setprinterIPField(address);
  // Bidi shows as on only with a non-empty address.
  address_dialog_->setBIDIStatusON(!address.empty() && bidi);
  // The pane shows the address too, also the one the device URI gave
  // before the user entered any.
  if (view_ && view_->FieldText(orlix::PanelField::kPrinterAddress).empty())
    view_->SetFieldText(orlix::PanelField::kPrinterAddress, orlix::AddressWithoutServiceSuffix(address));
}

void UI_Panel::DrawUserPane() {
  if (!data_) return;
  // The controller receives the tree's shortcuts before the view is handed its snapshot.
  orlix::ShowShortcuts(*pane_, Tree());
  ShowUserPane();
}

void UI_Panel::ShowUserPane() {
  if (view_) view_->DrawQuickAccessPane(orlix::QuickAccessPaneFrom(*pane_));
}

orlix::PPDTreeShortcutNode* UI_Panel::GetShortcutFromKeyword(const std::string& keyword) {
  return Tree().FindShortcut(keyword);
}

void UI_Panel::ShowInvalidAddressAlert() {
  if (!view_) return;
  orlix::AlertRequest alert;
  alert.title =
      orlix::Localized("BidiStrings", "INVALID_IP_ADDRESS", "You have entered an invalid IP Address or DNS Name");
  alert.message = orlix::Localized("BidiStrings", "PRESS_OKAY", "Press OK to enter a new IP Address or DNS Name.");
  // The alert has one OK button, and its answer is not used.
  alert.buttons = {orlix::Localized("BidiStrings", "OK", "OK")};
  view_->RunAlert(alert);
}
