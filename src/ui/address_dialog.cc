/*
 * Runs the printer-address dialog: an address field, a read-only name field, a two-way check box
 * and an optional browse table of printers reported by a ServiceBrowser. Store callbacks load the
 * remembered address and flag when the dialog is built, and save them on OK or when the check box
 * is clicked. When a Forward callback is set, each matching click, sort or browse update goes to
 * it instead, and the panel closes the dialog with Finish. Otherwise browse results are copied
 * into found_, sorted by the chosen column and written into the table, and selecting a row copies
 * its address into the field.
 */
#include "ui/address_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "panel/printer_address_check.h"
#include "ui/alerts.h"
#include "ui/ui_text.h"

namespace orlix::ui {

namespace {

// Addresses compare by the integer values of their dotted parts, so that
// 10.0.0.9 comes before 10.0.0.10; names that are not numbers compare as text.
bool AddressLess(const std::string& a, const std::string& b) {
  // Splitting on '.' gives one part per label; a name without dots is a single part.
  QStringList pa = QString::fromStdString(a).split('.');
  QStringList pb = QString::fromStdString(b).split('.');
  for (int i = 0; i < std::min(pa.size(), pb.size()); ++i) {
    bool oka = false, okb = false;
    qlonglong na = pa[i].toLongLong(&oka), nb = pb[i].toLongLong(&okb);
    if (oka && okb) {
      if (na != nb) return na < nb;
    } else if (int c = pa[i].compare(pb[i], Qt::CaseInsensitive); c != 0) {
      return c < 0;
    }
  }
  // When all shared parts are equal, the one with fewer parts comes first, so "10.0" sorts before
  // "10.0.1".
  return pa.size() < pb.size();
}

}  // namespace

AddressDialog::AddressDialog(Store store, QWidget* parent) : QDialog(parent), store_(std::move(store)) {
  setObjectName("bonjourModuleDialog");
  setWindowTitle(BidiText("PRINTER_ADDRESS_TITLE", "Printer Address"));
  setModal(true);

  address_ = new QLineEdit(this);
  address_->setObjectName("printerIPField");
  address_->setPlaceholderText(BidiText("ADDRESS_PLACEHOLDER", "IP address or DNS name"));
  name_ = new QLineEdit(this);
  name_->setObjectName("printerNameField");
  name_->setReadOnly(true);
  address_label_ = new QLabel(BidiText("PRINTER_ADDRESS", "Printer &Address:"), this);
  address_label_->setBuddy(address_);
  name_label_ = new QLabel(BidiText("PRINTER_NAME", "Printer &Name:"), this);
  name_label_->setBuddy(name_);
  two_way_ = new QCheckBox(BidiText("TWO_WAY", "&Two-Way Communication"), this);
  two_way_->setObjectName("bidiCheckBox");
  configure_ = new QPushButton(BidiText("CONFIGURE", "&Browse..."), this);
  configure_->setObjectName("configureButton");
  configure_->setAutoDefault(false);
  // The configure button stays hidden until setBrowser gives a browser.
  configure_->hide();

  table_ = new QTableWidget(0, 2, this);
  table_->setObjectName("browseTable");
  table_->setHorizontalHeaderLabels({BidiText("NAME", "Name"), BidiText("ADDRESSES", "Addresses")});
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setSectionsClickable(true);
  table_->verticalHeader()->hide();
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->hide();
  progress_ = new QProgressBar(this);
  // A range of 0 to 0 makes the bar a busy indicator with no percentage; it shows only while a
  // browse runs.
  progress_->setRange(0, 0);
  progress_->hide();

  ok_ = new QPushButton(Text("OK", "&OK"), this);
  ok_->setObjectName("okButton");
  ok_->setDefault(true);
  cancel_ = new QPushButton(Text("CANCEL", "&Cancel"), this);
  cancel_->setObjectName("cancelButton");
  cancel_->setAutoDefault(false);

  auto* form = new QFormLayout;
  form->addRow(address_label_, address_);
  form->addRow(name_label_, name_);
  auto* options = new QHBoxLayout;
  options->addWidget(two_way_);
  options->addStretch();
  options->addWidget(configure_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(options);
  layout->addWidget(table_);
  layout->addWidget(progress_);
  layout->addLayout(buttons);

  connect(two_way_, &QCheckBox::clicked, this, &AddressDialog::BIDICheckBoxClicked);
  connect(configure_, &QPushButton::clicked, this, &AddressDialog::configureButtonClicked);
  connect(ok_, &QPushButton::clicked, this, &AddressDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &AddressDialog::reject);
  connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, &AddressDialog::SortBy);
  // Picking a row copies its Addresses cell into the address field; rows are rewritten with
  // signals blocked so this does not fire then.
  connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
    int row = table_->currentRow();
    if (row < 0 || row >= table_->rowCount()) return;
    address_->setText(table_->item(row, 1)->text());
  });
  // Stops the browse however the dialog closes: OK, Cancel, Finish or the window's close button.
  connect(this, &QDialog::finished, this, &AddressDialog::StopBrowsing);
  connect(address_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // An emptied address while two-way is on disables the configure button.
    if (two_way_->isChecked() && text.isEmpty()) greyoutConfigureButton(true);
  });
  setTabOrder(address_, two_way_);
  setTabOrder(two_way_, configure_);
  setTabOrder(configure_, table_);
  setTabOrder(table_, cancel_);
  setTabOrder(cancel_, ok_);
  // These run last because they write into widgets created above; twoWay is called only when the
  // Store provides it, otherwise two-way starts off.
  setIPAddress();
  setBIDIStatusON(store_.twoWay && store_.twoWay());
  resize(420, 160);
}

void AddressDialog::setBrowser(std::unique_ptr<ServiceBrowser> browser) {
  browser_ = std::move(browser);
  // The button is shown exactly when there is a browser to start.
  configure_->setVisible(browser_ != nullptr);
  if (!browser_) return;
  connect(browser_.get(), &ServiceBrowser::changed, this, &AddressDialog::BrowseChanged);
  // The browser's settled signal hides the busy bar without stopping the browse.
  connect(browser_.get(), &ServiceBrowser::settled, progress_, &QWidget::hide);
}

void AddressDialog::StartBrowsing() {
  if (!browser_) return;
  progress_->show();
  browser_->Start();
}

void AddressDialog::StopBrowsing() {
  if (browser_) browser_->Stop();
  progress_->hide();
}

void AddressDialog::BrowseChanged() {
  if (!browser_) return;
  // In forwarded mode the panel gets the browser's whole list and shows it with setBrowseRows;
  // found_ and the table are left as they are.
  if (forward_.found) {
    forward_.found(browser_->found());
    return;
  }
  found_ = browser_->found();
  // The fresh list is sorted by the current column (none while sort_column_ is -1) before it is
  // written, so an update keeps the user's order.
  ApplySort();
  FillTable();
}

void AddressDialog::setPanelAddress(const QString& address) {
  panel_address_ = Q(AddressWithoutServiceSuffix(address.toStdString()));
}

void AddressDialog::setIPAddress() {
  setprinterIPField(store_.address ? Q(store_.address()) : QString());
}

void AddressDialog::setprinterIPField(const QString& address) {
  address_->setText(Q(AddressWithoutServiceSuffix(address.toStdString())));
}

QString AddressDialog::getprinterIPField() const { return address_->text(); }

void AddressDialog::setBIDIStatusON(bool on) {
  two_way_->setChecked(on);
  ShowColours(on);
}

bool AddressDialog::isBIDIEnabled() const { return two_way_->isChecked(); }

// Disables the button; the argument plays no part.
void AddressDialog::greyoutConfigureButton(bool) { configure_->setEnabled(false); }

void AddressDialog::greyoutBIDICheckbox(bool enabled) { two_way_->setEnabled(enabled); }

void AddressDialog::setLabelsGreyed(bool greyed) {
  for (QLabel* l : {address_label_, name_label_}) l->setEnabled(!greyed);
}

void AddressDialog::ShowColours(bool on) {
  // Grey text while two-way is off; the field still takes typing.
  QPalette palette = this->palette();
  // Only the Text colour is swapped for its disabled shade, so the fields still take focus and
  // input while two-way is off.
  if (!on) palette.setColor(QPalette::Text, palette.color(QPalette::Disabled, QPalette::Text));
  for (QWidget* w : {static_cast<QWidget*>(address_), static_cast<QWidget*>(name_)}) w->setPalette(palette);
  setLabelsGreyed(!on);
}

void AddressDialog::BIDICheckBoxClicked(bool on) {
  if (forward_.bidi) {
    forward_.bidi(on);
    return;
  }
  // Any click on the check box disables the configure button.
  greyoutConfigureButton(true);
  std::string address = address_->text().toStdString();
  // Turning two-way off saves the current address with the flag false, even when it is empty;
  // turning it on saves only a non-empty address.
  if (!on) {
    if (store_.remember) store_.remember(address, false);
  } else if (!address.empty()) {
    if (store_.remember) store_.remember(address, true);
  }
  ShowColours(on);
}

bool AddressDialog::validatePrinterAddress() {
  // With two-way off no check runs and any text, empty included, is accepted.
  if (!two_way_->isChecked()) return true;
  switch (CheckPrinterAddress(address_->text().toStdString())) {
    case PrinterAddressCheck::kValid:
      return true;
    case PrinterAddressCheck::kEmpty:
      RunAlert(AddressMissingAlert(), this);
      return false;
    case PrinterAddressCheck::kBadCharacter:
      RunAlert(AddressInvalidAlert(), this);
      return false;
  }
  // Reached only for a result outside the three cases above.
  return false;
}

void AddressDialog::accept() {
  if (forward_.ok) {
    forward_.ok();
    return;
  }
  // The browse stops before the check, so it stays stopped even when the sheet keeps the dialog
  // open.
  StopBrowsing();
  std::string address = address_->text().toStdString();
  PrinterAddressCheck check = CheckPrinterAddress(address);
  if (check != PrinterAddressCheck::kValid) {
    // The dialog stays open behind the alert so the address can be mended.
    sheet_ = ShowSheet(check == PrinterAddressCheck::kEmpty ? AddressMissingAlert()
                                                            : AddressInvalidAlert(),
                       this);
    return;
  }
  // A valid address is always saved with the two-way flag true, whatever the check box shows.
  if (store_.remember) store_.remember(address, true);
  QString shown = Q(AddressWithoutServiceSuffix(address));
  chosen_model_.clear();
  // The model comes from the last browsed printer whose name or address equals the entered text;
  // with no match it stays empty.
  for (const BrowsedPrinter& p : found_)
    if (Q(p.name) == shown || Q(p.address) == shown) chosen_model_ = Q(p.model);
  // Updating panel_address_ means a later Cancel restores this address, not the one from before.
  panel_address_ = shown;
  emit addressChosen(shown, chosen_model_);
  QDialog::accept();
}

void AddressDialog::reject() {
  if (forward_.cancel) {
    forward_.cancel();
    return;
  }
  StopBrowsing();
  // Cancel puts the field back to the panel's address; when the panel has none, two-way is
  // switched off too.
  address_->setText(panel_address_);
  if (panel_address_.isEmpty()) setBIDIStatusON(false);
  QDialog::reject();
}

void AddressDialog::configureButtonClicked() {
  StartBrowsing();
  // In forwarded mode only the browse starts; clearing, sorting and resizing are left to the
  // panel.
  if (forward_.ok) return;  // the panel's logic runs the rest
  // Old results are cleared and the sort reset, so a new browse lists printers in the order the
  // browser reports them until a header is clicked.
  found_.clear();
  FillTable();
  address_->setText(panel_address_);
  sort_column_ = -1;
  ascending_ = true;
  table_->horizontalHeader()->setSortIndicatorShown(false);
  // The dialog grows to a height of 360 to make room for the now visible table.
  resize(width(), 360);
}

void AddressDialog::SortBy(int column) {
  if (forward_.column) {
    forward_.column(column);
    return;
  }
  // Clicking the sorted column again reverses the order; clicking another column starts it
  // ascending.
  ascending_ = column == sort_column_ ? !ascending_ : true;
  sort_column_ = column;
  ApplySort();
  // The existing items get new texts in place, with table signals blocked so the selection handler
  // does not copy an address meanwhile. This relies on FillTable having made one row per entry of
  // found_.
  bool blocked = table_->blockSignals(true);
  for (int row = 0; row < static_cast<int>(found_.size()); ++row) {
    table_->item(row, 0)->setText(Q(found_[row].name));
    table_->item(row, 1)->setText(Q(found_[row].address));
  }
  table_->blockSignals(blocked);
  table_->horizontalHeader()->setSortIndicatorShown(true);
  table_->horizontalHeader()->setSortIndicator(column, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void AddressDialog::ApplySort() {
  if (sort_column_ < 0) return;
  const int column = sort_column_;
  // A stable sort keeps the browse order among equal keys. Descending swaps the operands instead
  // of negating `less`, which keeps the comparison strict: negating would call equal entries less
  // than each other.
  std::stable_sort(found_.begin(), found_.end(), [&](const BrowsedPrinter& a, const BrowsedPrinter& b) {
    bool less = column == 0 ? QString::compare(Q(a.name), Q(b.name), Qt::CaseInsensitive) < 0
                            : AddressLess(a.address, b.address);
    bool greater = column == 0 ? QString::compare(Q(b.name), Q(a.name), Qt::CaseInsensitive) < 0
                               : AddressLess(b.address, a.address);
    return ascending_ ? less : greater;
  });
}

void AddressDialog::FillTable() {
  // Signals are blocked so rebuilding rows does not trigger the selection handler and overwrite
  // the address field.
  bool blocked = table_->blockSignals(true);
  // Setting the row count drops rows beyond the new list and adds empty rows that the loop fills.
  table_->setRowCount(static_cast<int>(found_.size()));
  for (int row = 0; row < static_cast<int>(found_.size()); ++row) {
    table_->setItem(row, 0, new QTableWidgetItem(Q(found_[row].name)));
    table_->setItem(row, 1, new QTableWidgetItem(Q(found_[row].address)));
  }
  table_->blockSignals(blocked);
  table_->show();
}

void AddressDialog::setBrowseRows(const std::vector<BrowsedPrinter>& rows) {
  found_ = rows;
  // The rows are shown exactly as given, without ApplySort; in forwarded mode the panel decides
  // the order.
  FillTable();
}

void AddressDialog::setSortIndicator(bool shown, int column, bool ascending) {
  table_->horizontalHeader()->setSortIndicatorShown(shown);
  if (shown)
    table_->horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

}  // namespace orlix::ui
