// OrlixFeaturesPDE: the panel controller the print dialog drives, and the
// plug-in object that makes it.
//
// The host creates a panel per dialog (initWithCallback), then calls
// restore, willShow, save, Sync, shouldPrint and printWindowWillClose in
// the order of the print-dialog protocol; destroying the object is the
// protocol's dealloc. The panel shows itself only through a PanelView and
// receives the user's actions as PanelEvents.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "panel/panel_view.h"

class BonjourModuleController;
class KAVPPD;
class PDEData;
class UI_Panel;

namespace orlix {
class Host;
class PrintSession;
class PrintSettings;
class Printer;
}  // namespace orlix

// The plug-in's identifier without dashes: the suffix of every panel class
// name the plug-in registers.
inline constexpr const char kPluginClassSuffix[] = "5A1C9E372B6D4F809C3A7E21D4B86F05";
inline constexpr const char kPluginFactoryIdentifier[] = "5A1C9E37-2B6D-4F80-9C3A-7E21D4B86F05";
// The only panel type that yields a panel.
inline constexpr const char kPrintPanelType[] = "BDB091F4-E57F-11D3-B5CC-0050E4603277";

class OrlixFeaturesPDE : public orlix::PanelEvents {
 public:
  // Creation: validates and parses the queue's PPD, builds the panel's
  // data, restores the stored state and writes a first feature code. Null
  // when the PPD is not one of ours or lacks the vendor version. `host` and
  // `view` are not owned and must outlive the panel.
  static std::unique_ptr<OrlixFeaturesPDE> initWithCallback(orlix::Host* host, orlix::PanelView* view);
  ~OrlixFeaturesPDE() override;  // dealloc
  OrlixFeaturesPDE(const OrlixFeaturesPDE&) = delete;
  OrlixFeaturesPDE& operator=(const OrlixFeaturesPDE&) = delete;

  // --- Host-facing operations ---
  std::string panelName();
  std::string panelKind() const;
  std::vector<std::string> supportedPPDOptionKeys() const;
  // Answers yes when the help book could not be opened (or there is none).
  bool shouldShowHelp();
  bool shouldHide();
  bool restoreValuesAndReturnError();
  void willShow();
  bool saveValuesAndReturnError();
  bool Sync(orlix::Host* host);
  // False when the popup job-notes prompt was cancelled or the job ticket
  // did not reach the queue (printError() then says why; an alert was shown).
  bool shouldPrint();
  void printWindowWillClose(bool accepted);

  // --- Actions and services ---
  void DefaultsButton();
  void launchFullProperties();
  void updateUI();
  void updatePageSizeAndInputSlot();
  void setFullPropertiesButtonStatusON(bool on);
  void setDefaultsButtonStatusON(bool on);
  void setCustomizeQuickAccessButtonButtonStatusON(bool on);
  void setValueToPrintSettings(const std::string& inputSlot);

  KAVPPD* getPPDPtr() const { return model_.get(); }
  PDEData* GetPDEDataPtr() const { return data_.get(); }
  UI_Panel* GetUI_PanelPtr() const { return ui_panel_.get(); }
  const std::string& bundlePath() const { return bundle_path_; }
  const std::string& bundleVersion() const { return bundle_version_; }
  std::string currentIPAddress() const;
  bool isBonjourPrinter() const { return is_bonjour_printer_; }
  bool isCustomPageSize() const { return custom_page_size_; }
  const std::string& customPapername() const { return custom_paper_name_; }
  bool shouldRestore() const { return should_restore_; }
  bool isDocumentPrinting() const { return is_document_printing_; }
  // Why the last shouldPrint refused to print for a failure; empty otherwise.
  const std::string& printError() const { return print_error_; }
  BonjourModuleController* addressDialog() const { return address_dialog_.get(); }
  orlix::PanelView* view() const { return view_; }

  // --- Queue commands ---
  bool sendCommand(const std::string& text, const std::string& title);
  bool sendUpdateCommandToQCPWithCommand(const std::string& command, const std::string& info);
  bool deleteFileCommandToQCP(const std::string& text);

  // --- Presets ---
  void readLocalPresetsDataFromDynamicPPD();
  void writeLocalJPPresetsToDynamicPPD();
  void resetJPServerpresetKeys();
  void loadAutomationFileAndLoadPrintSetting();
  std::string LocalPresetsFilePath() const;

  // --- Two-way communication ---
  void fillPDEInstallPath();
  void fillBidiFilePaths();
  // Waits for the bidi data file and reads it; false when it did not come,
  // could not be read or the user ended the wait.
  bool readBidiData();
  std::string getBidiDataCopy() const { return fdata_; }
  // The two-way error alert; answers whether the user chose Continue.
  bool showBiDiError();
  int printerInBusyState_ContinueBiDiOFF() const { return busy_continue_; }
  bool isPrinterBusyWithPrinting();
  bool isInvalidPrinterAddress();
  bool WaitForFileToBeCreated(const std::string& queueName, const std::string& path);
  // How the queue answered a request for the print server's data.
  enum class ServerDataAnswer {
    kData,         // the bidi data file, written for this request
    kUnreachable,  // the connection-error file: the server cannot be reached
    kNoAnswer,     // neither within the connection-error wait
    kNotSent,      // the request could not be sent
    kCancelled,    // the user ended the wait
  };
  // Sends "Command_UpdateCommands" for the server's data and waits for the
  // answer written after the request: the bidi data file or the
  // connection-error file, or the same answer published in the queue's PPD
  // (a desktop that reaches the queue over the network sees only that).
  // Shows nothing.
  ServerDataAnswer RequestServerData();
  // The address the server's data is asked from: the address field, else
  // the remembered address.
  std::string serverDataAddress() const;
  static std::string breakBonjourURLIntoMeaningFullItems(const std::string& url);
  const std::string& randomStringForBIDIFile() const { return random_bidi_id_; }

  // --- Administrator customization ---
  void enableCustomizedViewForDMT();

  // --- Popup job notes ---
  bool handlePopupJobnoteUI();
  void writePrefsFile();

  // --- PanelEvents ---
  void OnFullPropertiesClicked() override;
  void OnDefaultsClicked() override;
  void OnCustomizeQuickAccessClicked() override;
  void OnConfigureAddressClicked() override;
  void OnShortcutPopupChosen(int tag, int index) override;
  void OnShortcutCheckBoxClicked(int tag, bool checked) override;
  std::string OnShortcutTextChanged(int tag, const std::string& text) override;
  void OnAddressOKClicked() override;
  void OnAddressCancelClicked() override;
  void OnAddressBidiClicked(bool checked) override;
  void OnBrowseColumnClicked(orlix::BrowseColumn column) override;
  void OnCustomizationOK(const std::vector<std::string>& keywords) override;
  void OnCustomizationCancel() override;
  void OnPopupJobNotesOK(const std::vector<std::string>& answers) override;
  void OnPopupJobNotesAlwaysClicked() override;
  void OnPopupJobNotesCancel() override;
  std::string OnPopupJobNoteTextChanged(int row, const std::string& text) override;

 private:
  OrlixFeaturesPDE(orlix::Host* host, orlix::PanelView* view);
  bool Create();
  // Writes the feature code into a new ticket; `save` also saves it.
  void WriteFeatureCode(bool save);
  void TakeHostObjects(orlix::Host* host);
  bool PopupNotesNoneFound() const;
  void UpdateCustomPaper();
  void UpdateTray();
  void RememberAddressFromField();
  PDEData* data() const { return data_.get(); }
  // The host the panel was made for: installed while it handles the
  // user's actions, which arrive from the window system with whatever host
  // was installed last (two panels may be alive at once).
  orlix::Host& EventHost() const { return host_ != nullptr ? *host_ : orlix::CurrentHost(); }

  orlix::Host* host_;         // pdePluginCallbackObject; not owned
  orlix::PanelView* view_;    // not owned
  std::string bundle_path_;   // pdeBundle
  std::string bundle_identifier_;
  std::string bundle_version_;
  std::string help_book_;
  std::vector<std::string> ppd_keys_supported_;
  orlix::Printer* printer_ = nullptr;
  orlix::PrintSettings* print_settings_ = nullptr;
  orlix::PrintSession* session_ = nullptr;
  std::string printer_uri_;
  std::unique_ptr<KAVPPD> model_;
  std::unique_ptr<PDEData> data_;
  std::unique_ptr<UI_Panel> ui_panel_;
  std::unique_ptr<BonjourModuleController> address_dialog_;
  std::optional<std::string> panel_name_;
  bool is_bonjour_printer_ = false;
  bool custom_page_size_ = false;
  std::string custom_paper_name_;
  bool should_restore_ = false;
  bool automation_called_ = false;
  bool is_document_printing_ = false;
  std::string print_error_;
  int busy_continue_ = 0;
  std::string fdata_;
  bool read_wait_cancelled_ = false;  // the user ended readBidiData's wait
  // Server data the queue published in its PPD for the last request.
  std::optional<std::string> published_data_;
  std::string random_bidi_id_;
  bool customization_open_ = false;
  std::vector<std::string> customization_saved_;
};

class OrlixFeaturesPDEPlugIn {
 public:
  bool initWithBundle(const std::string& bundlePath);
  // One new panel for the print-panel type, none for any other type.
  std::vector<std::unique_ptr<OrlixFeaturesPDE>> PDEPanelsForType(const std::string& type, orlix::Host* host,
                                                                  orlix::PanelView* view);
};

// The current panel (the newest one), or null.
OrlixFeaturesPDE* CurrentOrlixFeaturesPDE();

namespace orlix {
// Opens a help book by name; 0 when it opened. The default opens nothing
// and answers non-zero.
using HelpBookOpener = int (*)(const std::string& book);
void SetHelpBookOpener(HelpBookOpener opener);

// The folder of the connection-error file and the timeout override: the
// driver's cache folder unless set (empty restores that default).
inline constexpr const char kDefaultConnectionErrorFolder[] = "";
std::string ConnectionErrorFolder();
void SetConnectionErrorFolder(std::string folder);
}  // namespace orlix
