/*
 * Checks a printer address typed in the address dialog, stores it with the two-way flag in the
 * panel data, and keeps the view's address, name and browse table in step. The view's events drive
 * it. configureButtonClicked empties the browse rows and runs the dialog modally. OKClicked
 * validates the address, stores it and ends the dialog, while clickedCancel puts the panel's
 * address back. rows_ is shared by SetBrowseList, SortBy and OKClicked, which looks the typed
 * address up among the row names to fill the printer name.
 */
#include "panel/bonjour_module_controller.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "host/host.h"
#include "panel/pde_data.h"
#include "panel/printer_address_check.h"
#include "panel/string_tables.h"

using orlix::PanelButton;
using orlix::PanelField;
using orlix::PanelWindow;

namespace {

int AddressRowValue(const std::string& address) { return std::atoi(address.c_str()); }

}  // namespace

// Example: a 45-character text is cut to its first 38 characters, then to the text before the last
// blank in them; if those 38 hold no blank, all 38 are kept. A 38-character text comes back
// unchanged.
std::string PrinterNameForField(const std::string& makeAndModel) {
  if (makeAndModel.size() < 39) return makeAndModel;
  std::string head = makeAndModel.substr(0, 38);
  std::size_t blank = head.rfind(' ');
  return blank == std::string::npos ? head : head.substr(0, blank);
}

BonjourModuleController::BonjourModuleController(PDEData* data, orlix::PanelView* view)
    : data_(data), view_(view) {}

// kBadCharacter breaks to the return after the switch, which also answers for any verdict the
// switch does not list.
BonjourModuleController::AddressCheck BonjourModuleController::CheckAddress(const std::string& address) {
  switch (orlix::CheckPrinterAddress(address)) {
    case orlix::PrinterAddressCheck::kValid: return AddressCheck::kValid;
    case orlix::PrinterAddressCheck::kEmpty: return AddressCheck::kEmpty;
    case orlix::PrinterAddressCheck::kBadCharacter: break;
  }
  return AddressCheck::kBadCharacter;
}

std::string BonjourModuleController::WithoutServiceSuffix(const std::string& address) {
  return orlix::AddressWithoutServiceSuffix(address);
}

// An empty address gets the "must be assigned" title and any other failure gets "invalid". A sheet
// hangs on the address dialog, which is open while OKClicked runs; the modal form hangs on the
// panel.
void BonjourModuleController::ShowAddressAlert(AddressCheck verdict, orlix::AlertPresentation presentation) {
  if (!view_) return;
  orlix::AlertRequest alert;
  alert.title = verdict == AddressCheck::kEmpty
                    ? orlix::Localized("BidiStrings", "IP_NOT_CONFIG", "The IP Address or DNS Name must be assigned.")
                    : orlix::Localized("BidiStrings", "INVALID_IP_ADDRESS",
                                       "You have entered an invalid IP Address or DNS Name");
  alert.message = orlix::Localized("BidiStrings", "PRESS_OKAY", "Press OK to enter a new IP Address or DNS Name.");
  alert.buttons = {orlix::Localized("BidiStrings", "OK", "OK")};
  alert.presentation = presentation;
  alert.parent = presentation == orlix::AlertPresentation::kSheet ? PanelWindow::kAddressDialog : PanelWindow::kPanel;
  view_->RunAlert(alert);
}

// With two-way off this answers true without checking, so an empty address passes.
bool BonjourModuleController::validatePrinterAddress() {
  if (!isBIDIEnabled()) return true;
  AddressCheck verdict = CheckAddress(getprinterIPField());
  if (verdict == AddressCheck::kValid) return true;
  ShowAddressAlert(verdict, orlix::AlertPresentation::kModal);
  return false;
}

// browsing_ is cleared even when the address fails. The full address is stored, but the field
// shows it without the service suffix; the row lookup tries both forms and takes the printer name
// from the matching row's address column.
void BonjourModuleController::OKClicked() {
  if (!view_) return;
  browsing_ = false;
  std::string address = getprinterIPField();
  AddressCheck verdict = CheckAddress(address);
  if (verdict != AddressCheck::kValid) {
    // The dialog stays open for a new address.
    ShowAddressAlert(verdict, orlix::AlertPresentation::kSheet);
    return;
  }
  if (data_) data_->SetTandemPrinterAddress(address, true);
  std::string shown = WithoutServiceSuffix(address);
  view_->SetFieldText(PanelField::kPrinterAddress, shown);
  for (const auto& row : rows_)
    if (row.name == shown || row.name == address) {
      view_->SetFieldText(PanelField::kPrinterName, PrinterNameForField(row.address));
      break;
    }
  view_->EndModal(PanelWindow::kAddressDialog);
}

// Discards the typed text by copying the panel's address back into the dialog. An empty panel
// address also turns two-way off, so two-way is never left on with no address.
void BonjourModuleController::clickedCancel() {
  if (!view_) return;
  browsing_ = false;
  std::string address = view_->FieldText(PanelField::kPrinterAddress);
  view_->SetFieldText(PanelField::kAddressDialogAddress, address);
  if (address.empty()) setBIDIStatusON(false);
  view_->EndModal(PanelWindow::kAddressDialog);
}

// The configure button is disabled either way. Unticking stores the address with the flag off even
// when it is empty; ticking stores only a non-empty address.
void BonjourModuleController::BIDICheckBoxClicked() {
  if (!view_) return;
  view_->SetButtonEnabled(PanelButton::kAddressConfigure, false);
  std::string address = getprinterIPField();
  bool on = view_->AddressBidiChecked();
  if (!on) {
    if (data_) data_->SetTandemPrinterAddress(address, false);
  } else if (!address.empty() && data_) {
    data_->SetTandemPrinterAddress(address, true);
  }
  for (PanelField f : {PanelField::kAddressDialogAddress, PanelField::kAddressDialogName, PanelField::kPrinterAddress,
                       PanelField::kPrinterName})
    view_->SetFieldGreyed(f, !on);
}

// Unlike BIDICheckBoxClicked, this changes neither the stored data nor the configure button.
void BonjourModuleController::setBIDIStatusON(bool on) {
  if (!view_) return;
  view_->SetAddressBidiChecked(on);
  for (PanelField f : {PanelField::kAddressDialogAddress, PanelField::kAddressDialogName, PanelField::kPrinterAddress,
                       PanelField::kPrinterName})
    view_->SetFieldGreyed(f, !on);
}

bool BonjourModuleController::isBIDIEnabled() const { return view_ && view_->AddressBidiChecked(); }

void BonjourModuleController::setprinterIPField(const std::string& text) {
  if (view_) view_->SetFieldText(PanelField::kAddressDialogAddress, WithoutServiceSuffix(text));
}

std::string BonjourModuleController::getprinterIPField() const {
  return view_ ? view_->FieldText(PanelField::kAddressDialogAddress) : std::string();
}

void BonjourModuleController::setIPAddress() {
  if (data_) setprinterIPField(data_->GetTandemPrinterAddress());
}

// The argument is ignored: the button is disabled whatever is passed.
void BonjourModuleController::greyoutConfigureButton(bool) {
  if (view_) view_->SetButtonEnabled(PanelButton::kAddressConfigure, false);
}

void BonjourModuleController::greyoutBIDICheckbox(bool enabled) {
  if (view_) view_->SetButtonEnabled(PanelButton::kAddressBidiCheckBox, enabled);
}

// RunModal blocks until the dialog ends, so browsing_ is true only for the dialog's life.
// Resetting sorted_once_ makes the first header click sort ascending.
void BonjourModuleController::configureButtonClicked() {
  if (!view_) return;
  rows_.clear();
  browsing_ = true;
  view_->SetBrowseRows(rows_);
  view_->SetFieldText(PanelField::kAddressDialogAddress, view_->FieldText(PanelField::kPrinterAddress));
  view_->SetBrowseSortIndicator(false, orlix::BrowseColumn::kName, true);
  sorted_once_ = false;
  view_->RunModal(PanelWindow::kAddressDialog);
  browsing_ = false;
}

bool BonjourModuleController::bonjourWindowSessionRunning() const {
  return view_ && view_->IsWindowOpen(PanelWindow::kAddressDialog);
}

void BonjourModuleController::SetBrowseList(std::vector<orlix::BrowseRow> rows) {
  rows_ = std::move(rows);
  if (view_) view_->SetBrowseRows(rows_);
}

void BonjourModuleController::SortBy(orlix::BrowseColumn column) {
  // A click on the sorted column flips the direction; another column starts ascending.
  if (sorted_once_ && column == sort_column_) {
    ascending_ = !ascending_;
  } else {
    ascending_ = true;
  }
  sort_column_ = column;
  sorted_once_ = true;
  bool asc = ascending_;
  // stable_sort keeps rows that compare equal (same name ignoring case, or the same leading
  // number) in their current order. A descending sort tests order > 0 rather than negating order <
  // 0, so equal rows still compare as not-less.
  std::stable_sort(rows_.begin(), rows_.end(), [column, asc](const orlix::BrowseRow& a, const orlix::BrowseRow& b) {
    int order = column == orlix::BrowseColumn::kName
                    ? strcasecmp(a.name.c_str(), b.name.c_str())
                    : (AddressRowValue(a.address) < AddressRowValue(b.address)
                           ? -1
                           : AddressRowValue(a.address) > AddressRowValue(b.address) ? 1 : 0);
    return asc ? order < 0 : order > 0;
  });
  if (view_) {
    view_->SetBrowseRows(rows_);
    // The indicator shows the new direction, so a second click on the same header shows it
    // flipped.
    view_->SetBrowseSortIndicator(true, column, ascending_);
  }
}
