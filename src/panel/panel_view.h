// PanelView: everything the panel shows or asks the user, without a toolkit.
//
// The panel's behaviour (OrlixFeaturesPDE, UI_Panel, the address dialog's
// logic, the popup job-notes prompt) speaks to the user only through this
// interface. A widget toolkit implements it; tests use ScriptedPanelView.
//
// Direction of calls:
//   panel -> view  : the virtual functions below (show, enable, read a field,
//                    run a window modally, end a modal run).
//   view  -> panel : user actions go to the PanelEvents given with
//                    SetEvents() (a button pressed, a field edited).
// A modal run (RunModal) returns only after the panel called EndModal for
// the same window from inside one of the PanelEvents handlers, or after the
// view closed the window on its own (then it calls the window's cancel
// handler first).
#pragma once

#include <string>
#include <vector>

namespace orlix {

// A user-visible text: the string table and key it was looked up by, and the
// text to show (already localized; the English default when the table or key
// is missing). Tests compare keys; views show `text`.
struct LocalizedText {
  std::string table;  // "BidiStrings", "Localizable"; empty for the default table
  std::string key;    // empty for a literal text
  std::string text;
};

// The windows of the panel. The panel itself is not modal; the others are
// run with RunModal and closed with EndModal.
enum class PanelWindow {
  kPanel,
  kAddressDialog,
  kCustomizationDialog,
  kPopupJobNotes1,  // layout for one popup job note
  kPopupJobNotes2,
  kPopupJobNotes3,
  kPopupJobNotes4,
  kPopupJobNotes5,  // layout for five popup job notes
};

// The popup job-notes window for `count` notes (1 to 5).
// Counts outside 1 to 5 give the five-note layout.
PanelWindow PopupJobNotesWindow(int count);

enum class AlertPresentation {
  kModal,  // an application-modal alert
  kSheet,  // a sheet on `parent`; still answered before RunAlert returns
};

struct AlertRequest {
  LocalizedText title;
  LocalizedText message;  // text below the title; may be empty
  // Buttons from right to left: [0] the default button, [1] the alternate.
  std::vector<LocalizedText> buttons;
  AlertPresentation presentation = AlertPresentation::kModal;
  PanelWindow parent = PanelWindow::kPanel;
};

// Buttons and check boxes whose enabled state the panel drives.
enum class PanelButton {
  kFullProperties,
  kDefaults,
  kCustomizeQuickAccess,
  kAddressConfigure,     // the address dialog's configure (browse) button
  kAddressBidiCheckBox,  // the address dialog's two-way check box
};

// Items of the panel that can be hidden or moved.
enum class PanelItem {
  kQuickAccessLabel,
  kSeparatorTop,
  kSeparatorBottom,
  kCustomizeQuickAccessButton,
  kFullPropertiesButton,
  kDefaultsButton,
  kQuickAccessPane,
  kPrinterAddressField,
  kPrinterAddressLabel,
  kPrinterNameField,
  kPrinterNameLabel,
  kAddressBidiCheckBox,
  kAddressConfigureButton,  // in the address dialog
};

// Text fields the panel reads and writes.
enum class PanelField {
  kPrinterName,           // the panel's printer-name field (make and model)
  kPrinterAddress,        // the panel's printer-address field
  kAddressDialogAddress,  // the address dialog's address field
  kAddressDialogName,     // the address dialog's printer-name field
};

// --- The quick-access pane --------------------------------------------------

enum class QuickAccessKind { kJobNote, kPopup, kCheckBox };

// One drawn shortcut control; `tag` is its shortcut index.
struct QuickAccessControl {
  int tag = 0;
  QuickAccessKind kind = QuickAccessKind::kPopup;
  std::string keyword;       // with its "*"
  std::string display_name;  // full name (label, check-box title)
  std::string icon_path;     // empty when there is no icon
  bool enabled = true;
  // Job note
  std::string text;
  bool secure = false;  // a password note: a secure field
  // Popup: item display texts, the selected index (0-based) and per-item
  // enabled state (constraints, locks; the selected item is always enabled).
  std::vector<std::string> items;
  std::vector<bool> item_enabled;
  int selected = -1;
  // Check box
  bool checked = false;
};

struct QuickAccessPane {
  std::vector<QuickAccessControl> controls;  // in shortcut order
};

// --- The customization dialog ---------------------------------------------

struct ShortcutChoice {
  std::string keyword;  // with its "*"
  std::string display_name;
};

struct ShortcutGroupChoice {
  std::string display_name;
  std::vector<ShortcutChoice> controls;  // not hidden by the administrator
};

// What the customization dialog edits: the controls the user may choose by
// group, the current list, and the list the Defaults button restores.
struct CustomizationDialogData {
  std::vector<ShortcutGroupChoice> available;
  std::vector<ShortcutChoice> chosen;
  std::vector<ShortcutChoice> defaults;
};

// --- The popup job-notes windows -----------------------------------------

struct PopupJobNoteRow {
  std::string label;  // the note's display name
  std::string text;   // shown in the secure field for password notes
  bool secure = false;
  int max_length = 0;  // the note's maximum number of characters
  std::string keyword;  // the note's keyword, with its "*"
};

struct PopupJobNotesLayout {
  std::string title;  // "Accounting" unless the PPD names one
  std::vector<PopupJobNoteRow> rows;  // 1 to 5 rows
  bool last_checked = false;          // the "always / last" check box
};

// --- The printer-address dialog's browse table ---------------------------

struct BrowseRow {
  std::string name;
  std::string address;
};

enum class BrowseColumn { kName, kAddresses };

// User actions, sent by the view to the panel.
class PanelEvents {
 public:
  virtual ~PanelEvents() = default;

  // Panel buttons.
  virtual void OnFullPropertiesClicked() = 0;
  virtual void OnDefaultsClicked() = 0;
  virtual void OnCustomizeQuickAccessClicked() = 0;
  virtual void OnConfigureAddressClicked() = 0;  // opens the address dialog

  // Quick-access pane (tag = shortcut index).
  virtual void OnShortcutPopupChosen(int tag, int index) = 0;
  virtual void OnShortcutCheckBoxClicked(int tag, bool checked) = 0;
  // Answers the text the field must hold after the edit (input rules of the
  // job note applied).
  virtual std::string OnShortcutTextChanged(int tag, const std::string& text) = 0;

  // Address dialog.
  virtual void OnAddressOKClicked() = 0;
  virtual void OnAddressCancelClicked() = 0;
  virtual void OnAddressBidiClicked(bool checked) = 0;
  virtual void OnBrowseColumnClicked(BrowseColumn column) = 0;

  // Customization dialog: OK with the list the user chose, or Cancel.
  virtual void OnCustomizationOK(const std::vector<std::string>& keywords) = 0;
  virtual void OnCustomizationCancel() = 0;

  // Popup job-notes window: the answers by row, OK / the check box / Cancel.
  virtual void OnPopupJobNotesOK(const std::vector<std::string>& answers) = 0;
  virtual void OnPopupJobNotesAlwaysClicked() = 0;
  virtual void OnPopupJobNotesCancel() = 0;
  // Answers the text the field must hold (cut to the note's length).
  virtual std::string OnPopupJobNoteTextChanged(int row, const std::string& text) = 0;
};

class PanelView {
 public:
  virtual ~PanelView() = default;

  // Where user actions go (not owned; null stops them).
  virtual void SetEvents(PanelEvents* events) = 0;

  // Alerts: answers the index of the chosen button in request.buttons.
  virtual int RunAlert(const AlertRequest& request) = 0;

  // Modal windows. RunModal returns when EndModal(window) was called.
  virtual void RunModal(PanelWindow window) = 0;
  virtual void EndModal(PanelWindow window) = 0;
  virtual bool IsWindowOpen(PanelWindow window) const = 0;

  // Buttons, items and fields.
  virtual void SetButtonEnabled(PanelButton button, bool enabled) = 0;
  virtual void SetItemHidden(PanelItem item, bool hidden) = 0;
  // Moves an item up by `points` (negative: down).
  virtual void MoveItemUp(PanelItem item, int points) = 0;
  // Makes the panel taller by `points` (negative: shorter).
  virtual void ChangePanelHeight(int points) = 0;
  virtual void SetFieldText(PanelField field, const std::string& text) = 0;
  virtual std::string FieldText(PanelField field) const = 0;
  // Shows a field and its label greyed (two-way off) or in black.
  virtual void SetFieldGreyed(PanelField field, bool greyed) = 0;

  // The address dialog's two-way check box.
  virtual void SetAddressBidiChecked(bool checked) = 0;
  virtual bool AddressBidiChecked() const = 0;
  // The address dialog's browse table and the sort indicator
  // (no column: no indicator).
  virtual void SetBrowseRows(const std::vector<BrowseRow>& rows) = 0;
  virtual void SetBrowseSortIndicator(bool shown, BrowseColumn column, bool ascending) = 0;

  // The quick-access pane: draw it anew; enable or grey every control.
  virtual void DrawQuickAccessPane(const QuickAccessPane& pane) = 0;
  virtual void SetQuickAccessEnabled(bool enabled) = 0;

  // The customization dialog: fill it before RunModal(kCustomizationDialog).
  virtual void SetCustomizationData(const CustomizationDialogData& data) = 0;

  // A popup job-notes window: fill layout `window` before RunModal(window).
  virtual void SetPopupJobNotes(PanelWindow window, const PopupJobNotesLayout& layout) = 0;

  // A wait on the dialog's thread (the queue's answer, a busy printer). The
  // panel asks between its pauses, a few times a second, with what it waits
  // for; the view shows that with a Cancel button once the wait lasts, and
  // answers false from the moment the user cancelled. EndWaiting closes what
  // the view showed; it follows every wait that asked at least once.
  virtual bool KeepWaiting(const LocalizedText& what) = 0;
  virtual void EndWaiting() = 0;
};

}  // namespace orlix
