// OrlixFeaturesPDE: creation, restore, show, save, sync, print, close and
// teardown.
#include "panel/orlix_features_pde.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "jobticket/kav_job_ticket.h"
#include "panel/bonjour_module_controller.h"
#include "host/host.h"
#include "panel/panel_state.h"
#include "panel/pde_bundle.h"
#include "panel/pde_data.h"
#include "panel/pde_data_store.h"
#include "serverdata/pde_data_store.h"
#include "serverdata/wide_text.h"
#include "panel/print_path.h"
#include "panel/string_tables.h"
#include "panel/ui_panel.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/model_options.h"
#include "ppdx/option_tree.h"
#include "ppdx/popup_job_note_prefs.h"
#include "ppdx/ppd_stream.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "util/log.h"
#include "util/plugin_identity.h"
#include "util/queue_folders.h"

namespace {

// Whether the queue already keeps `code` as its users' language. The
// queue's command processor, taking "Command_LocaleCode", writes
// "<queue>.locale" and makes the address list's lock "<queue>.lock" beside
// it, in a folder only it writes; when both are there with this code the
// command would change nothing and only hold the queue (every print waits
// behind it).
bool QueueKeepsLanguage(const std::string& queue, const std::string& code) {
  const std::string folder = orlix::DriverQueueFolders().bidi;
  const std::string name = queue + ".locale";
  // A queue name that would not form plain file names answers false, so the locale command is
  // sent.
  if (queue.empty() || !orlix::IsPlainFileName(name) || !orlix::IsPlainFileName(queue + ".lock")) return false;
  // Without the lock file the queue is treated as not keeping the language.
  if (::access((folder + queue + ".lock").c_str(), F_OK) != 0) return false;
  // O_NOFOLLOW makes the open fail on a symbolic link, which answers false.
  const int fd = ::open((folder + name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  char text[64];
  ssize_t n = -1;
  // Only a regular file that neither group nor others can write is read, and at most 64 bytes of
  // it.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0)
    n = ::read(fd, text, sizeof text);
  ::close(fd);
  // The file must hold exactly the code and a newline, for example "en\n" for "en"; a longer file
  // read only in part never matches.
  return n > 0 && std::string(text, static_cast<std::size_t>(n)) == code + "\n";
}

// Null until SetHelpBookOpener installs one; shouldShowHelp then treats the help book as not
// opened.
orlix::HelpBookOpener gHelpOpener = nullptr;

// getQueuePPDName: the queue name from a PPD link target ("/x/q.ppd" -> "q").
bool GetQueuePPDName(const std::string& target) {
  std::size_t slash = target.rfind('/');
  std::string last = slash == std::string::npos ? target : target.substr(slash + 1);
  if (last.find(".ppd") == std::string::npos) return false;
  std::string name;
  // Every ".ppd" is removed, not only the last: "q.ppd" gives "q" and "a.ppd.ppd" gives "a". A
  // last component without ".ppd" answers false and leaves the session's queue name as it was.
  for (std::size_t pos = 0; pos < last.size();) {
    if (last.compare(pos, 4, ".ppd") == 0) {
      pos += 4;
    } else {
      name += last[pos++];
    }
  }
  if (name.size() > 256) name.resize(256);
  orlix::PanelState().sessionQueueName = name;
  return true;
}

// A PPD that is a plain file (a CUPS host hands out a copy) names no queue:
// the printer's own name is the queue the command processor writes for.
void SetQueueNameFromPrinter(PMPrinter printer) {
  std::string name;
  PMPrinterGetName(printer, &name);
  // With no slash, find gives npos and substr keeps the whole name.
  name = name.substr(0, name.find('/'));  // "queue/instance" -> "queue"
  if (name.size() > 256) name.resize(256);
  orlix::PanelState().sessionQueueName = name;
}

// readlink does not add a terminating null, so the text is built from the byte count. A plain file
// or an error gives an empty string, which makes Create fall back to the printer's name.
std::string ReadLinkTarget(const std::string& path) {
  char buffer[1024];
  ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

// A null model or control list answers false; otherwise the answer is true as soon as any job-note
// control is a popup one.
bool ModelHasPopupNote(KAVPPD* model) {
  PPDXControls* controls = model ? model->GetControls() : nullptr;
  if (!controls) return false;
  for (PPDXControl* c : controls->All())
    if (auto* note = dynamic_cast<PPDXJobNote*>(c); note && note->IsPopupJN()) return true;
  return false;
}

}  // namespace

namespace orlix {
void SetHelpBookOpener(HelpBookOpener opener) { gHelpOpener = opener; }
}  // namespace orlix

OrlixFeaturesPDE* CurrentOrlixFeaturesPDE() { return orlix::PanelState().current; }

OrlixFeaturesPDE::OrlixFeaturesPDE(orlix::Host* host, orlix::PanelView* view) : host_(host), view_(view) {}

// Null for a null host, or when Create declines the queue; the unique_ptr then destroys the panel
// here.
std::unique_ptr<OrlixFeaturesPDE> OrlixFeaturesPDE::initWithCallback(orlix::Host* host, orlix::PanelView* view) {
  if (!host) return nullptr;
  std::unique_ptr<OrlixFeaturesPDE> panel(new OrlixFeaturesPDE(host, view));
  if (!panel->Create()) return nullptr;
  return panel;
}

bool OrlixFeaturesPDE::Create() {
  orlix::PanelProcessState& state = orlix::PanelState();
  // 1. A fresh panel: the PPD reader may still carry the end-of-document
  // mark of an earlier parse; the host's printer.
  PPDStream::ClearEndOfDocument();
  printer_ = host_->GetPrinter();
  // 2. The queue's PPD and the queue name from its link.
  std::string ppdPath;
  PMPrinterCopyPPDPath(printer_, &ppdPath);
  // A PPD path that is a link names the queue; anything else falls back to the printer's name.
  if (!GetQueuePPDName(ReadLinkTarget(ppdPath))) SetQueueNameFromPrinter(printer_);
  state.destinationPPD = ppdPath;
  // 3. The popup job-notes globals; the record store of the queue unless
  // another was installed.
  state.popup = orlix::PopupJobNotesGlobals();
  // The Japanese mark is the queue's: set again below for a Japanese model,
  // never inherited from an earlier panel (its Shift-JIS would garble every
  // later queue's job notes).
  orlix::PopupJobNotes().japanese = false;
  orlix::SetPopupJobNotesJapanese(false);
  orlix::UseQueuePDEDataStoreByDefault();
  // 4. Device URI, session.
  PMPrinterCopyDeviceURI(printer_, &printer_uri_);
  // dnssd and mdns URIs mark a Bonjour printer; willShow then takes the address from the URI.
  is_bonjour_printer_ = printer_uri_.rfind("dnssd", 0) == 0 || printer_uri_.rfind("mdns", 0) == 0;
  session_ = host_->GetPrintSession();
  state.currentPrintSession = session_;
  state.thePMPrinter = printer_;
  // 5. Validation against the PC file names the bundle serves.
  auto bundle = orlix::PDEBundle::Open(orlix::PDEBundlePath());
  std::optional<std::vector<std::string>> names;
  if (bundle) {
    bundle_path_ = bundle->path();
    bundle_identifier_ = bundle->info().identifier;
    bundle_version_ = bundle->info().version;
    help_book_ = bundle->info().helpBookName;
    ppd_keys_supported_ = bundle->info().ppdKeysSupported;
    names = bundle->PrinterListPCFileNames();
  }
  // 6. The option model.
  const PCFileNameList empty;
  model_ = std::make_unique<KAVPPD>(ppdPath, 3u, names ? &*names : &empty);
  orlix::LogLine(orlix::LogLevel::kDebug, "panel: option model read");
  // The panel is valid only with a bundle, its PC file name list, a PPD path and a model that
  // accepts the printer name.
  bool valid = bundle && names && !ppdPath.empty() && model_->IsValidPrinterName();
  print_settings_ = host_->GetPrintSettings();
  should_restore_ = false;
  // should_restore_ is set only when the stored PCFILENAME names this model, ignoring case, so
  // restoreValuesAndReturnError does not apply another model's stored values. The current name is
  // then written back.
  if (const char* pc = model_->PCFileName()) {
    orlix::PlistValue stored;
    if (PMPrintSettingsGetValue(print_settings_, "PCFILENAME", &stored) == orlix::kHostOk && stored.AsString() &&
        strcasecmp(stored.AsString()->c_str(), pc) == 0)
      should_restore_ = true;
    orlix::PlistValue value(pc);
    PMPrintSettingsSetValue(print_settings_, "PCFILENAME", &value);
  }
  // 7. Not ours: no panel.
  if (!valid || (!model_->VXVersion() && !model_->VXVersionMac())) {
    model_.reset();
    return false;
  }
  // 8. The panel's data.
  std::string queue;
  PMPrinterGetName(printer_, &queue);
  data_ = std::make_unique<PDEData>(model_.get(), queue, session_);
  data_->setPageFormat(host_->GetPageFormat());
  data_->setPrintSettings(print_settings_);
  data_->setBundlePath(bundle_path_);
  // 9. This panel is current; the one it displaces is kept.
  state.skipNextTeardown = state.displaced != nullptr;
  if (state.current) state.displaced = state.current;
  state.current = this;
  // 10. The bridge and the address dialog.
  ui_panel_ = std::make_unique<UI_Panel>(data_.get(), view_);
  address_dialog_ = std::make_unique<BonjourModuleController>(data_.get(), view_);
  ui_panel_->setsBonjourModuleController(address_dialog_.get());
  if (view_) view_->SetEvents(this);
  // 11. The user's language to the queue.
  if (const std::string& code = ui_panel_->serverLanguageCode(); code.size() >= 2) {
    orlix::Printer* printer = host_->GetPrinter();
    if (!printer || !QueueKeepsLanguage(printer->Name(), code)) sendCommand(code, "Command_LocaleCode");
  }
  // 13. Stored state and a first feature code.
  restoreValuesAndReturnError();
  // Sync writes the first feature code. should_restore_ is raised afterwards, so every later
  // restore applies the stored values.
  Sync(host_);
  should_restore_ = true;
  // 14. Popup job notes.
  if (PopupNotesNoneFound()) return true;
  state.popup.defaultsButton = false;
  // 15.
  if (model_->LanguageVersion() && std::strcmp(model_->LanguageVersion(), "Japanese") == 0) {
    orlix::PopupJobNotes().japanese = true;
    orlix::SetPopupJobNotesJapanese(true);
  }
  return true;
}

// Example: panel A, then B, gives current B and displaced A. If B is destroyed first, displaced is
// cleared and current goes back to A. If A goes first, only displaced is cleared and B stays
// current. In either order no pointer to a destroyed panel is left.
OrlixFeaturesPDE::~OrlixFeaturesPDE() {
  orlix::PanelProcessState& state = orlix::PanelState();
  if (view_ && customization_open_) OnCustomizationCancel();
  OrlixFeaturesPDE* displaced = state.displaced;
  if (state.skipNextTeardown) {
    // The teardown of a panel that outlived a newer one: its resources go,
    // the panel bookkeeping stays as the newer panels left it.
    state.skipNextTeardown = false;
  } else if (state.displaced) {
    state.displaced = nullptr;
  } else {
    state.current = nullptr;
  }
  // Never leave a pointer to this panel behind, whatever the order in which
  // the host releases its panels.
  if (state.current == this) state.current = displaced != this ? displaced : nullptr;
  if (state.displaced == this) state.displaced = nullptr;
  // View events go to whichever panel is still current, or to none.
  if (view_) view_->SetEvents(state.current);
  // The bridge and the address dialog hold data_.get(), and the data holds model_.get(), so they
  // are released before the objects they point to.
  ui_panel_.reset();
  address_dialog_.reset();
  data_.reset();
  model_.reset();
}

bool OrlixFeaturesPDE::PopupNotesNoneFound() const {
  return orlix::PanelState().popup.doneInitializing && !ModelHasPopupNote(model_.get());
}

// The host's objects are taken again on each call, and the data gets the same ones, so both work
// on the host's current settings.
void OrlixFeaturesPDE::TakeHostObjects(orlix::Host* host) {
  if (!host) return;
  session_ = host->GetPrintSession();
  print_settings_ = host->GetPrintSettings();
  printer_ = host->GetPrinter();
  if (data_) {
    data_->setPrintSettings(print_settings_);
    data_->setPrintSession(session_);
    data_->setPageFormat(host->GetPageFormat());
  }
}

// Localized once, then served from the cache.
std::string OrlixFeaturesPDE::panelName() {
  if (!panel_name_) panel_name_ = orlix::Localized("", "PDE Panel Title", "Orlix Features").text;
  return *panel_name_;
}

std::string OrlixFeaturesPDE::panelKind() const { return orlix::kPluginBundleIdentifier; }

std::vector<std::string> OrlixFeaturesPDE::supportedPPDOptionKeys() const { return ppd_keys_supported_; }

// Answers false only when a help book is named, an opener is installed and the opener returns 0.
bool OrlixFeaturesPDE::shouldShowHelp() {
  if (help_book_.empty()) return true;
  int status = gHelpOpener ? gHelpOpener(help_book_) : -1;
  return status != 0;
}

// Closes any open customization window and address dialog before hiding; the cancel puts the
// panel's address back. It always answers true.
bool OrlixFeaturesPDE::shouldHide() {
  if (customization_open_) OnCustomizationCancel();
  if (address_dialog_ && address_dialog_->bonjourWindowSessionRunning()) address_dialog_->clickedCancel();
  return true;
}

bool OrlixFeaturesPDE::restoreValuesAndReturnError() {
  if (!data_ || !ui_panel_) return true;
  print_settings_ = host_->GetPrintSettings();
  data_->setPrintSettings(print_settings_);
  orlix::PlistValue duplex;
  // Settings without *VXDuplex reset the controls to their defaults.
  bool hasDuplex = PMPrintSettingsGetValue(print_settings_, "*VXDuplex", &duplex) == orlix::kHostOk;
  orlix::PlistDictionary dictionary;
  bool copied = PMPrintSettingsCopyAsDictionary(print_settings_, &dictionary) == orlix::kHostOk;
  if (!hasDuplex) ui_panel_->ResetControlsToDefault();
  if (copied) {
    // The reset runs before the stored values are applied, so option keys missing from the
    // settings keep their defaults.
    ui_panel_->ResetControlsToDefault();
    if (should_restore_) {
      std::map<std::string, std::string> values;
      for (const auto& [key, value] : dictionary)
        if (!key.empty() && key[0] == '*') values[key] = orlix::PlistValueToText(value);
      model_->Tree().SetAllValues(values);
      if (!PopupNotesNoneFound() && model_->GetControls())
        orlix::ReadPUJNPrefs(*model_->GetControls(), orlix::CurrentPDEDataStore());
    }
  }
  if (data_->isBIDIEnabled()) ui_panel_->makeJobNotesForSpecialControls();
  // With no shortcuts the controls go back to their defaults, and the non-PostScript settings are
  // not restored.
  if (!ui_panel_->Tree().shortcuts.empty()) {
    ui_panel_->DrawUserPane();
    data_->setPrintSettings(print_settings_);
    data_->RestoreNonPSSettings();
  } else {
    ui_panel_->ResetControlsToDefault();
  }
  updateUI();
  willShow();
  return true;
}

void OrlixFeaturesPDE::UpdateCustomPaper() {
  custom_page_size_ = false;
  orlix::PlistValue info;
  if (PMPrintSettingsGetValue(print_settings_, "com.apple.print.subTicket.paper_info_ticket", &info) !=
          orlix::kHostOk ||
      !info.AsDictionary())
    return;
  const orlix::PlistDictionary& paper = *info.AsDictionary();
  std::string name;
  if (const orlix::PlistValue* n = paper.Find("com.apple.print.PaperInfo.PMPaperName"); n && n->AsString())
    name = *n->AsString();
  bool custom = false;
  if (const orlix::PlistValue* c = paper.Find("com.apple.print.PaperInfo.PMCustomPaper")) {
    // The flag counts as set when it is a true Boolean or a non-zero integer.
    custom = c->AsBoolean() ? *c->AsBoolean() : (c->AsInteger() && *c->AsInteger() != 0);
  } else {
    // Without the flag, the paper counts as custom when its name matches, ignoring case, a PPD
    // paper name in the printer's list.
    std::vector<orlix::Paper> papers;
    if (PMPrinterGetPaperList(printer_, &papers) == orlix::kHostOk)
      for (const orlix::Paper& p : papers)
        if (!name.empty() && strcasecmp(p.ppd_name.c_str(), name.c_str()) == 0) custom = true;
  }
  if (!custom || name.empty()) return;
  custom_page_size_ = true;
  custom_paper_name_ = name;
  // From minor release 9, "tabloid" becomes "Tabloid", "SRA3" stays as it is and any other name
  // becomes "Custom"; for example, "MyPaper" gives "Custom".
  if (host_->SystemMinorRelease() >= 9) {
    if (name == "tabloid") custom_paper_name_ = "Tabloid";
    else if (name != "SRA3") custom_paper_name_ = "Custom";
  }
}

void OrlixFeaturesPDE::UpdateTray() {
  if (!data_ || !model_->GetControls()) return;
  std::string tray = data_->GetPrimayPaperFeedFromOS();
  // The tray name is capped at 63 bytes before it is selected.
  if (tray.size() > 63) tray.resize(63);
  if (tray.empty()) return;
  if (PPDXPopupControl* slot = model_->GetControls()->FindPopup("*InputSlot", true))
    slot->SetKeywordSelect(tray.c_str(), true);
}

void OrlixFeaturesPDE::updatePageSizeAndInputSlot() {
  if (!data_) return;
  UpdateCustomPaper();
  if (ui_panel_->GetOSPageSize()) {
    data_->setCustomPageSize(true);
  } else {
    data_->setCustomPageSize(false);
    if (PPDXPopupControl* p = model_->GetControls() ? model_->GetControls()->FindPopup("*VXPrintSize", true) : nullptr) {
      int value = p->GetValue();
      // Only a value in 1..ItemCount is set again; 0 or a value beyond the list is left as it is.
      if (value >= 1 && static_cast<std::size_t>(value) <= p->ItemCount()) p->SetValue(value);
    }
  }
  UpdateTray();
}

void OrlixFeaturesPDE::willShow() {
  if (!data_) return;
  orlix::PanelState().thePMPrinter = printer_;
  if (model_->CustomizationText() && view_) {
    view_->SetItemHidden(orlix::PanelItem::kCustomizeQuickAccessButton, true);
    view_->SetItemHidden(orlix::PanelItem::kSeparatorBottom, true);
  }
  if (is_bonjour_printer_) {
    std::string address = breakBonjourURLIntoMeaningFullItems(printer_uri_);
    bool bidi = false;
    // The URI's address is stored, with two-way off, only when the address book has no entry for
    // this queue, so an address the user chose is not overwritten.
    if (data_->addressBook() && data_->addressBook()->Find(data_->queueName()).empty()) {
      data_->SetTandemPrinterAddress(address, bidi);
      if (view_) view_->SetFieldText(orlix::PanelField::kPrinterAddress, address);
    }
  }
  UpdateCustomPaper();
  // The automation file is loaded once per panel, at its first show.
  if (!automation_called_) {
    automation_called_ = true;
    loadAutomationFileAndLoadPrintSetting();
  }
  updatePageSizeAndInputSlot();
  ui_panel_->DrawUserPane();
  ui_panel_->Show();
  // The printer name is filled only when the field is still empty.
  if (view_ && view_->FieldText(orlix::PanelField::kPrinterName).empty()) {
    orlix::Printer* printer = host_->GetPrinter();
    std::string model;
    if (printer && PMPrinterGetMakeAndModelName(printer, &model) == orlix::kHostOk)
      view_->SetFieldText(orlix::PanelField::kPrinterName, PrinterNameForField(model));
  }
}

void OrlixFeaturesPDE::RememberAddressFromField() {
  if (!data_ || !view_ || !address_dialog_) return;
  std::string address = view_->FieldText(orlix::PanelField::kPrinterAddress);
  const bool bidi = address_dialog_->isBIDIEnabled();
  // With two-way off the panel does not show the remembered address, so an
  // empty field is no new address: storing it would lose the one remembered
  // (and store the list again at every print).
  if (address.empty() && !bidi && data_->addressBook()) address = data_->addressBook()->Find(data_->queueName());
  data_->SetTandemPrinterAddress(address, bidi);
}

bool OrlixFeaturesPDE::saveValuesAndReturnError() {
  if (!data_) return true;
  print_settings_ = host_->GetPrintSettings();
  data_->setPrintSettings(print_settings_);
  for (const auto& slot : data_->paperCatalog()) {
    // Only the first VXPCName entry is written.
    if (slot.key == L"VXPCName") {
      // Print settings hold UTF-8: a catalog name such as "Papier glacé 紙".
      orlix::PlistValue value(orlix::WideToUtf8(slot.value));
      PMPrintSettingsSetValue(print_settings_, "*VXPCName", &value);
      break;
    }
  }
  data_->SaveNonPSSettings();
  if (data_->isBIDIEnabled()) ui_panel_->makeJobNotesForSpecialControls();
  // The address is stored before Sync writes the ticket.
  RememberAddressFromField();
  Sync(host_);
  return true;
}

// The data writes its PostScript into a ticket over the current settings, and the PPD values of
// all keys are then added. The ticket is saved only when save is true.
void OrlixFeaturesPDE::WriteFeatureCode(bool save) {
  PrintSettingsTicket settingsTicket(session_, print_settings_);
  KAVJobTicket ticket(&settingsTicket, print_settings_, CreatePostscriptDataFileKey());
  data_->setPrintSettings(print_settings_);
  data_->OutPostscriptData(ticket, session_);
  ticket.SavePPDForAllKeys(model_.get(), orlix::kPluginBundleIdentifier);
  if (save) ticket.Save();
}

bool OrlixFeaturesPDE::Sync(orlix::Host* host) {
  if (!data_) return true;
  updatePageSizeAndInputSlot();
  TakeHostObjects(host);
  // The ticket is saved only on minor releases below 7.
  WriteFeatureCode(host_->SystemMinorRelease() < 7);
  return true;
}

bool OrlixFeaturesPDE::shouldPrint() {
  if (!data_) return true;
  updatePageSizeAndInputSlot();
  // The popup job-note dialog can cancel the print.
  if (!PopupNotesNoneFound() && !handlePopupJobnoteUI()) return false;
  TakeHostObjects(host_);
  const orlix::PrintedTicket printed = orlix::RunPrintPath(*data_, session_, print_settings_);
  print_error_ = printed.error;
  if (!print_error_.empty()) {
    // Without its ticket the job would print without the user's choices.
    if (view_) {
      orlix::AlertRequest alert;
      alert.title.text = "The document was not printed.";
      alert.message.text = print_error_;
      alert.buttons.push_back({"", "", "OK"});
      view_->RunAlert(alert);
    }
    return false;
  }
  // This mark stops printWindowWillClose from writing the ticket again after a print.
  is_document_printing_ = true;
  return true;
}

void OrlixFeaturesPDE::printWindowWillClose(bool) {
  if (!data_) return;
  // A window closed without printing still writes and saves the feature code. The address is
  // remembered in both cases.
  if (!is_document_printing_) {
    TakeHostObjects(host_);
    WriteFeatureCode(true);
  }
  RememberAddressFromField();
}

void OrlixFeaturesPDE::DefaultsButton() {
  if (!ui_panel_) return;
  ui_panel_->ResetControlsToDefault();
  if (!PopupNotesNoneFound()) {
    // The prefs file is written while defaultsButton is raised, and the flag is lowered straight
    // after.
    orlix::PanelState().popup.defaultsButton = true;
    writePrefsFile();
    orlix::PanelState().popup.defaultsButton = false;
  }
}

void OrlixFeaturesPDE::updateUI() {
  if (!data_) return;
  UpdateTray();
  ui_panel_->DrawUserPane();
  if (view_ && printer_) {
    std::string model;
    if (PMPrinterGetMakeAndModelName(printer_, &model) == orlix::kHostOk)
      view_->SetFieldText(orlix::PanelField::kPrinterName, PrinterNameForField(model));
  }
  // The address dialog's field is refilled from the stored address.
  if (address_dialog_) address_dialog_->setIPAddress();
}

void OrlixFeaturesPDE::setFullPropertiesButtonStatusON(bool on) {
  if (view_) view_->SetButtonEnabled(orlix::PanelButton::kFullProperties, on);
}
void OrlixFeaturesPDE::setDefaultsButtonStatusON(bool on) {
  if (view_) view_->SetButtonEnabled(orlix::PanelButton::kDefaults, on);
}
void OrlixFeaturesPDE::setCustomizeQuickAccessButtonButtonStatusON(bool on) {
  if (view_) view_->SetButtonEnabled(orlix::PanelButton::kCustomizeQuickAccess, on);
}

// Writes to the host's current print settings, not the cached print_settings_.
void OrlixFeaturesPDE::setValueToPrintSettings(const std::string& inputSlot) {
  orlix::PlistValue value(inputSlot);
  PMPrintSettingsSetValue(host_->GetPrintSettings(), "InputSlot", &value);
}

std::string OrlixFeaturesPDE::currentIPAddress() const {
  return view_ ? view_->FieldText(orlix::PanelField::kPrinterAddress) : std::string();
}

bool OrlixFeaturesPDE::sendCommand(const std::string& text, const std::string& title) {
  return PMPrinterSendCommand(host_->GetPrinter(), text, title) == orlix::kHostOk;
}

bool OrlixFeaturesPDE::sendUpdateCommandToQCPWithCommand(const std::string& command, const std::string& info) {
  // Joins the id, the server data address and the PPD copy path with "::DELIMIT::"; info is
  // appended straight after the path, with no delimiter.
  std::string text = random_bidi_id_ + "::DELIMIT::" + serverDataAddress() + "::DELIMIT::" +
                     (data_ ? data_->ppdCopyPath() : std::string()) + info;
  (void)command;  // the title names the command; the text carries the rest
  return sendCommand(text, "Command_UpdateCommands");
}

bool OrlixFeaturesPDE::deleteFileCommandToQCP(const std::string& text) {
  return sendCommand(text, "Command_DeleteUpdateFiles");
}

bool OrlixFeaturesPDEPlugIn::initWithBundle(const std::string&) { return true; }

std::vector<std::unique_ptr<OrlixFeaturesPDE>> OrlixFeaturesPDEPlugIn::PDEPanelsForType(const std::string& type,
                                                                                      orlix::Host* host,
                                                                                      orlix::PanelView* view) {
  std::vector<std::unique_ptr<OrlixFeaturesPDE>> panels;
  // Any other panel type, or a failed creation, gives an empty list.
  if (type != kPrintPanelType) return panels;
  if (auto panel = OrlixFeaturesPDE::initWithCallback(host, view)) panels.push_back(std::move(panel));
  return panels;
}
