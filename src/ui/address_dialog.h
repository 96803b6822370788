// AddressDialog: the printer-address dialog in which the user enters the
// print server's address and switches two-way communication on or off;
// optionally browses the print servers found on the network (a table with
// sortable "Name" and "Addresses" columns that fills while the dialog stays
// usable).
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "ui/service_browser.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace orlix::ui {

class AddressDialog : public QDialog {
  Q_OBJECT
 public:
  // Where the remembered address and its two-way flag live (the queue's
  // entry in the address list).
  struct Store {
    std::function<std::string()> address;
    std::function<bool()> twoWay;
    std::function<void(const std::string& address, bool twoWay)> remember;
  };
  // When the panel's own logic drives the dialog, the clicks go to it
  // instead (and the panel closes the dialog with Finish).
  struct Forward {
    std::function<void()> ok;
    std::function<void()> cancel;
    std::function<void(bool on)> bidi;
    std::function<void(int column)> column;
    // What the browse found so far (the panel shows it with setBrowseRows).
    std::function<void(const std::vector<BrowsedPrinter>&)> found;
  };

  explicit AddressDialog(Store store, QWidget* parent = nullptr);

  // The panel's address field (shown without service suffixes).
  void setPanelAddress(const QString& address);
  QString panelAddress() const { return panel_address_; }
  // Browsing source for the configure button (none: the button is hidden).
  void setBrowser(std::unique_ptr<ServiceBrowser> browser);
  ServiceBrowser* browser() const { return browser_.get(); }
  // Starts (again) to browse; the configure button does it too. The browse
  // stops when the dialog closes.
  void StartBrowsing();
  void StopBrowsing();

  // Reads the remembered address and flag into the dialog (setIPAddress,
  // setBIDIStatusON:).
  void setIPAddress();
  void setBIDIStatusON(bool on);
  bool isBIDIEnabled() const;
  void setprinterIPField(const QString& address);
  QString getprinterIPField() const;
  void greyoutConfigureButton(bool);
  void greyoutBIDICheckbox(bool enabled);
  // Greys the address and name labels (two-way off) or shows them plain.
  void setLabelsGreyed(bool greyed);
  bool bonjourWindowSessionRunning() const { return isVisible(); }
  // With two-way on, checks the address and shows the alert modally when it
  // fails; with two-way off any address is valid.
  bool validatePrinterAddress();
  void setForward(Forward forward) { forward_ = std::move(forward); }
  // Closes the dialog (accepted or not) without running its own logic.
  void Finish(bool accepted) { QDialog::done(accepted ? Accepted : Rejected); }
  // Shows `rows` in the browse table and the sort indicator as given.
  void setBrowseRows(const std::vector<BrowsedPrinter>& rows);
  void setSortIndicator(bool shown, int column, bool ascending);
  // The model of the printer the user picked from the browse list ("" none).
  QString chosenModel() const { return chosen_model_; }

  QLineEdit* addressField() const { return address_; }
  QLineEdit* printerNameField() const { return name_; }
  QCheckBox* twoWayBox() const { return two_way_; }
  QPushButton* configureButton() const { return configure_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  QTableWidget* browseTable() const { return table_; }
  // The address alert shown as a sheet by the last OK, or null.
  QMessageBox* lastSheet() const { return sheet_; }

 signals:
  // OK accepted `address` (without service suffixes) with two-way on.
  void addressChosen(const QString& address, const QString& model);

 public slots:
  void accept() override;  // OKClicked:
  void reject() override;  // clickedCancel:

 private:
  void BIDICheckBoxClicked(bool on);
  void configureButtonClicked();
  void SortBy(int column);
  void ShowColours(bool on);

  void FillTable();
  void BrowseChanged();
  void ApplySort();
  Store store_;
  std::unique_ptr<ServiceBrowser> browser_;
  Forward forward_;
  QString panel_address_;
  QString chosen_model_;
  std::vector<BrowsedPrinter> found_;
  QLineEdit* address_;
  QLineEdit* name_;
  QLabel* address_label_;
  QLabel* name_label_;
  QCheckBox* two_way_;
  QPushButton* configure_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QTableWidget* table_;
  QProgressBar* progress_;
  QPointer<QMessageBox> sheet_;  // null once the sheet is gone
  int sort_column_ = -1;
  bool ascending_ = true;
};

}  // namespace orlix::ui
