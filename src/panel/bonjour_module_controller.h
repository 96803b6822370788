// BonjourModuleController: the printer-address dialog's logic. The user
// enters the print server's address and switches two-way communication on
// or off; the dialog checks the address and remembers it per queue.
#pragma once

#include <string>
#include <vector>

#include "panel/panel_view.h"

class PDEData;

class BonjourModuleController {
 public:
  // `data` and `view` are not owned; either may be null (nothing happens).
  BonjourModuleController(PDEData* data, orlix::PanelView* view);

  enum class AddressCheck { kValid, kEmpty, kBadCharacter };
  // Letters, digits, "-" and "." only; an empty address is its own verdict.
  static AddressCheck CheckAddress(const std::string& address);
  // The address without a trailing "._printer._tcp.local." or
  // "._pdl-datastream._tcp.local.".
  static std::string WithoutServiceSuffix(const std::string& address);

  void OKClicked();
  void clickedCancel();
  // Checks only while the two-way box is on; shows the alert modally.
  bool validatePrinterAddress();
  void BIDICheckBoxClicked();
  void setBIDIStatusON(bool on);
  bool isBIDIEnabled() const;
  void setprinterIPField(const std::string& text);
  std::string getprinterIPField() const;
  // Shows the remembered address.
  void setIPAddress();
  void greyoutConfigureButton(bool);
  void greyoutBIDICheckbox(bool enabled);
  // Starts browsing and runs the dialog modally.
  void configureButtonClicked();
  bool bonjourWindowSessionRunning() const;

  // The browse table and its sorting (column header clicks toggle).
  void SetBrowseList(std::vector<orlix::BrowseRow> rows);
  void SortBy(orlix::BrowseColumn column);
  const std::vector<orlix::BrowseRow>& browseList() const { return rows_; }

 private:
  void ShowAddressAlert(AddressCheck verdict, orlix::AlertPresentation presentation);
  PDEData* data_;
  orlix::PanelView* view_;
  std::vector<orlix::BrowseRow> rows_;
  orlix::BrowseColumn sort_column_ = orlix::BrowseColumn::kName;
  bool ascending_ = true;
  bool sorted_once_ = false;
  bool browsing_ = false;
};

// A make-and-model text as the printer-name field shows it: 39 characters
// or more are cut to the text before the last blank within the first 38.
std::string PrinterNameForField(const std::string& makeAndModel);
