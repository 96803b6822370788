/*
 * Builds the panel's fixed-size Qt widget by hand at absolute coordinates and passes every click,
 * edit and dialog answer on to `events_` when it is set; each handler checks it for null, so the
 * view also works without it. The other direction runs through calls that show, hide, move, fill
 * and grey the panel's items, fields and windows. Secondary windows are the address dialog (built
 * in the constructor), the customization dialog (built on the first SetCustomizationData) and
 * popup job-notes windows (one per PanelWindow, built by SetPopupJobNotes); WindowOf finds any of
 * them. RunModal blocks in a nested QEventLoop kept in `loops_` until EndModal or the destructor
 * quits it. DrawQuickAccessPane rebuilds the pane only when its control signature changes.
 */
#include "ui/qt_panel_view.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>
#include <cstring>

#include "customize/pane_layout.h"
#include "jobticket/model_lookup.h"
#include "panel/bonjour_module_controller.h"
#include "panel/orlix_features_pde.h"
#include "panel/string_tables.h"
#include "panel/ui_panel.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ui/address_dialog.h"
#include "ui/alerts.h"
#include "ui/customize_dialog.h"
#include "ui/popup_job_notes_window.h"
#include "ui/quick_access_pane.h"
#include "ui/ui_text.h"

namespace orlix::ui {

namespace {

// A sunken horizontal rule parented to `parent`, so Qt deletes it with the panel; the name tells
// the two separators apart among the panel's children.
QFrame* Separator(QWidget* parent, const char* name) {
  auto* line = new QFrame(parent);
  line->setObjectName(name);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// A one-to-one mapping; the trailing return handles a value outside the listed cases and falls
// back to the job-note kind.
PaneControlKind KindOf(QuickAccessKind kind) {
  switch (kind) {
    case QuickAccessKind::kJobNote: return PaneControlKind::kJobNote;
    case QuickAccessKind::kPopup: return PaneControlKind::kPopup;
    case QuickAccessKind::kCheckBox: return PaneControlKind::kCheckBox;
  }
  return PaneControlKind::kJobNote;
}

// Strips a single leading '*': "*Duplex" gives "Duplex", "Duplex" stays as it is, and an empty
// keyword stays empty because emptiness is tested before front().
std::string WithoutStar(const std::string& keyword) {
  return !keyword.empty() && keyword.front() == '*' ? keyword.substr(1) : keyword;
}

}  // namespace

// Every widget is placed at fixed coordinates for the English texts, then FitTextsToTheirWidgets
// widens whatever translated text no longer fits.
QtPanelView::QtPanelView(QWidget* parent) : QWidget(parent) {
  setObjectName("outputBinsView");
  setFixedSize(kPanelWidth, kPanelHeight);

  printer_name_label_ = new QLabel(Text("PRINTER_NAME", "Printer &Name:"), this);
  printer_name_label_->setGeometry(10, 46, 120, 22);
  printer_name_ = new QLineEdit(this);
  printer_name_->setObjectName("printerNameField");
  printer_name_->setReadOnly(true);
  printer_name_->setGeometry(130, 44, 300, 26);
  printer_name_label_->setBuddy(printer_name_);

  printer_address_label_ = new QLabel(Text("PRINTER_ADDRESS", "Printer &Address:"), this);
  printer_address_label_->setGeometry(10, 78, 120, 22);
  printer_address_ = new QLineEdit(this);
  printer_address_->setObjectName("printerAddressField");
  printer_address_->setReadOnly(true);
  printer_address_->setGeometry(130, 76, 300, 26);
  printer_address_label_->setBuddy(printer_address_);
  change_address_ = new QPushButton(Text("CHANGE_ADDRESS", "C&hange..."), this);
  change_address_->setObjectName("changeAddressButton");
  change_address_->setGeometry(440, 75, 90, 28);

  separator_top_ = Separator(this, "separatorTop");
  separator_top_->setGeometry(10, 32, 520, 4);
  quick_access_label_ = new QLabel(Text("QUICK_ACCESS", "Quick Access"), this);
  quick_access_label_->setObjectName("quickAccessLabel");
  QFont bold = quick_access_label_->font();
  bold.setBold(true);
  quick_access_label_->setFont(bold);
  quick_access_label_->setGeometry(10, 8, 300, 20);

  pane_ = new ui::QuickAccessPane(this);
  pane_->setGeometry(10, 110, 520, 172);
  QuickAccessPane::Handlers h;
  h.popupChosen = [this](int tag, int index) {
    if (events_) events_->OnShortcutPopupChosen(tag, index);
  };
  h.checkBoxClicked = [this](int tag, bool on) {
    if (events_) events_->OnShortcutCheckBoxClicked(tag, on);
  };
  h.textChanged = [this](int tag, const std::string& text) {
    // `events_` may return different text from what was typed (the pane keeps what it returns);
    // with no `events_` the typed text is kept, and paneEdited is emitted either way.
    std::string kept = events_ ? events_->OnShortcutTextChanged(tag, text) : text;
    emit paneEdited();
    return kept;
  };
  pane_->setHandlers(std::move(h));

  separator_bottom_ = Separator(this, "separatorBottom");
  separator_bottom_->setGeometry(10, 288, 520, 4);
  customize_ = new QPushButton(Text("CUSTOMIZE", "&Customize..."), this);
  customize_->setObjectName("customizeQuickAccessButton");
  customize_->setGeometry(10, 298, 130, 30);
  full_properties_ = new QPushButton(Text("FULL_PROPERTIES", "&Full Properties..."), this);
  full_properties_->setObjectName("fullPropertiesButton");
  full_properties_->setGeometry(270, 298, 150, 30);
  defaults_ = new QPushButton(Text("DEFAULTS", "&Defaults"), this);
  defaults_->setObjectName("defaultsButton");
  defaults_->setGeometry(430, 298, 100, 30);
  FitTextsToTheirWidgets();

  // Browsing starts before `events_` hears of the click and whether or not `events_` is set.
  connect(change_address_, &QPushButton::clicked, this, [this] {
    address_dialog_->StartBrowsing();
    if (events_) events_->OnConfigureAddressClicked();
  });
  connect(customize_, &QPushButton::clicked, this, [this] {
    if (events_) events_->OnCustomizeQuickAccessClicked();
  });
  connect(full_properties_, &QPushButton::clicked, this, [this] {
    if (events_) events_->OnFullPropertiesClicked();
  });
  connect(defaults_, &QPushButton::clicked, this, [this] {
    if (events_) events_->OnDefaultsClicked();
  });

  // Tab order runs from the address row through the pane to the three buttons underneath it, left
  // to right.
  setTabOrder(change_address_, pane_);
  setTabOrder(pane_, customize_);
  setTabOrder(customize_, full_properties_);
  setTabOrder(full_properties_, defaults_);
  // Must run before anything that reaches `address_dialog_`: Item, Field, SetButtonEnabled and the
  // address setters all dereference it without a check.
  BuildAddressDialog();
  // By default the choices come from the current panel's model.
  selection_keyword_ = [](const std::string& keyword, int index) -> std::string {
    OrlixFeaturesPDE* panel = CurrentOrlixFeaturesPDE();
    PPDXPopupControl* popup = panel ? FindModelPopup(panel->getPPDPtr(), keyword.c_str()) : nullptr;
    // An unknown keyword, no current panel or an index out of range yields an empty string, and
    // DrawQuickAccessPane then keeps the display text for its icon lookup.
    if (!popup || index < 0 || index >= static_cast<int>(popup->ItemCount())) return {};
    return std::string(popup->Items()[index]->keyword());
  };
}

QtPanelView::~QtPanelView() {
  // The hook is moved out before it is called, so it runs at most once and `close_hook_` is empty
  // afterwards.
  if (auto hook = std::move(close_hook_)) hook();
  // A modal run still going (the host closed the panel) ends with the panel.
  for (auto& [window, loop] : loops_) loop->quit();
}

// Icon paths for the pane come from `icons_`, so only pane draws after this call use the new
// folder.
void QtPanelView::setResourceFolder(const QString& folder) {
  resource_folder_ = folder;
  icons_.Load(folder.toStdString());
  pane_->setResourceFolder(folder);
}

void QtPanelView::BuildAddressDialog() {
  address_dialog_ = std::make_unique<AddressDialog>(AddressDialog::Store{}, this);
  AddressDialog::Forward f;
  f.ok = [this] {
    if (events_) events_->OnAddressOKClicked();
  };
  f.cancel = [this] {
    // With no `events_` nobody else would end the modal run, so Cancel ends it here.
    if (events_) events_->OnAddressCancelClicked();
    else EndModal(PanelWindow::kAddressDialog);
  };
  f.bidi = [this](bool on) {
    if (events_) events_->OnAddressBidiClicked(on);
  };
  f.column = [this](int column) {
    // Column 0 is the name column; any other column counts as the addresses column.
    if (events_) events_->OnBrowseColumnClicked(column == 0 ? BrowseColumn::kName : BrowseColumn::kAddresses);
  };
  // What the browse finds goes to the panel's dialog logic, which keeps the
  // list and its sorting and shows it through SetBrowseRows.
  f.found = [this](const std::vector<BrowsedPrinter>& printers) {
    std::vector<BrowseRow> rows;
    for (const BrowsedPrinter& p : printers) rows.push_back({p.name, p.address});
    OrlixFeaturesPDE* panel = CurrentOrlixFeaturesPDE();
    UI_Panel* ui = panel ? panel->GetUI_PanelPtr() : nullptr;
    if (BonjourModuleController* controller = ui ? ui->GetsBonjourModuleController() : nullptr)
      controller->SetBrowseList(std::move(rows));
    else
      SetBrowseRows(rows);
  };
  address_dialog_->setForward(std::move(f));
  address_dialog_->setBrowser(CreateDnsSdBrowser());
  connect(address_dialog_->configureButton(), &QPushButton::clicked, this, [this] {
    if (events_) events_->OnConfigureAddressClicked();
  });
}

// Every window other than the three fixed ones is looked up among the popup job-notes windows. The
// customization dialog is null until SetCustomizationData has run, and an unknown window gives
// null.
QWidget* QtPanelView::WindowOf(PanelWindow window) const {
  switch (window) {
    case PanelWindow::kPanel: return const_cast<QtPanelView*>(this);
    case PanelWindow::kAddressDialog: return address_dialog_.get();
    case PanelWindow::kCustomizationDialog: return customize_dialog_.get();
    default: return popupJobNotesWindow(window);
  }
}

ui::PopupJobNotesWindow* QtPanelView::popupJobNotesWindow(PanelWindow window) const {
  auto it = popup_windows_.find(window);
  return it == popup_windows_.end() ? nullptr : it->second.get();
}

// Returns the index of the button pressed. The first button is the default with the accept role
// and the others reject. For {"OK","Cancel"}: OK gives 0, Cancel gives 1, and closing with Escape
// gives 1; with one button or none the answer is always 0. A missing or hidden parent window falls
// back to the panel itself.
int QtPanelView::RunAlert(const AlertRequest& request) {
  QWidget* parent = WindowOf(request.parent);
  if (!parent || !parent->isVisible()) parent = this;
  QMessageBox box(parent);
  box.setObjectName("orlixAlert");
  box.setIcon(QMessageBox::Warning);
  box.setText(Q(request.title));
  box.setInformativeText(Q(request.message));
  std::vector<QAbstractButton*> buttons;
  for (std::size_t i = 0; i < request.buttons.size(); ++i) {
    auto* b = box.addButton(Q(request.buttons[i]), i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    b->setObjectName(i == 0 ? "defaultButton" : "alternateButton");
    buttons.push_back(b);
  }
  // With no buttons requested, a single Ok is added so the box can be closed and still answer 0.
  if (buttons.empty()) buttons.push_back(box.addButton(QMessageBox::Ok));
  box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
  // A sheet belongs to its window: window-modal, the window stays open.
  box.setWindowModality(request.presentation == AlertPresentation::kSheet ? Qt::WindowModal
                                                                          : Qt::ApplicationModal);
  // A window of its own beside the panel's, never over the fields it is about.
  PlaceClearOf(&box, parent);
  // Emitted before exec, so a listener can answer the box while it is showing.
  emit alertShown(&box);
  box.exec();
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  return buttons.size() > 1 ? 1 : 0;  // closed without a button: the alternate (cancel) answer
}

// Does nothing for the panel itself, for a window that does not exist, or for a window whose run
// is already going, so runs for the same window never nest.
void QtPanelView::RunModal(PanelWindow window) {
  QWidget* w = WindowOf(window);
  if (!w || window == PanelWindow::kPanel || loops_.count(window)) return;
  QEventLoop loop;
  loops_[window] = &loop;
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
  w->raise();
  emit modalRunStarted(window);
  // A slot on modalRunStarted may already have called EndModal, which erases the entry.
  // QEventLoop::quit before exec has no effect, so without this check the loop would wait forever.
  if (loops_.count(window)) loop.exec();
  loops_.erase(window);
  // WindowOf is asked again because the window may have been replaced or dropped during the run.
  if (QWidget* still = WindowOf(window)) still->hide();
}

// Hides the window if it is a visible dialog (the address dialog through Finish(true) rather than
// hide), then quits and forgets its loop; with no run going, it only hides.
void QtPanelView::EndModal(PanelWindow window) {
  if (QWidget* w = WindowOf(window)) {
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
      if (window == PanelWindow::kAddressDialog)
        address_dialog_->Finish(true);
      else
        dialog->hide();
    }
  }
  auto it = loops_.find(window);
  if (it != loops_.end()) {
    it->second->quit();
    loops_.erase(it);
  }
}

// A window counts as open while its modal run lasts or while it is merely shown.
bool QtPanelView::IsWindowOpen(PanelWindow window) const {
  if (loops_.count(window)) return true;
  QWidget* w = WindowOf(window);
  return w && w->isVisible();
}

void QtPanelView::SetButtonEnabled(PanelButton button, bool enabled) {
  switch (button) {
    case PanelButton::kFullProperties: full_properties_->setEnabled(enabled); break;
    case PanelButton::kDefaults: defaults_->setEnabled(enabled); break;
    case PanelButton::kCustomizeQuickAccess: customize_->setEnabled(enabled); break;
    case PanelButton::kAddressConfigure: address_dialog_->configureButton()->setEnabled(enabled); break;
    // The same flag is passed straight to greyoutBIDICheckbox rather than to setEnabled.
    case PanelButton::kAddressBidiCheckBox: address_dialog_->greyoutBIDICheckbox(enabled); break;
  }
}

// The last two items belong to the address dialog, not to the panel, so MoveItemUp leaves them
// where they are.
QWidget* QtPanelView::Item(PanelItem item) const {
  switch (item) {
    case PanelItem::kQuickAccessLabel: return quick_access_label_;
    case PanelItem::kSeparatorTop: return separator_top_;
    case PanelItem::kSeparatorBottom: return separator_bottom_;
    case PanelItem::kCustomizeQuickAccessButton: return customize_;
    case PanelItem::kFullPropertiesButton: return full_properties_;
    case PanelItem::kDefaultsButton: return defaults_;
    case PanelItem::kQuickAccessPane: return pane_;
    case PanelItem::kPrinterAddressField: return printer_address_;
    case PanelItem::kPrinterAddressLabel: return printer_address_label_;
    case PanelItem::kPrinterNameField: return printer_name_;
    case PanelItem::kPrinterNameLabel: return printer_name_label_;
    case PanelItem::kAddressBidiCheckBox: return address_dialog_->twoWayBox();
    case PanelItem::kAddressConfigureButton: return address_dialog_->configureButton();
  }
  return nullptr;
}

void QtPanelView::SetItemHidden(PanelItem item, bool hidden) {
  if (QWidget* w = Item(item)) w->setVisible(!hidden);
}

// A positive `points` moves the item up and a negative one moves it down; the address field
// carries the Change button with it so the row stays aligned.
void QtPanelView::MoveItemUp(PanelItem item, int points) {
  QWidget* w = Item(item);
  // Items of the address dialog sit in its layout; only the panel's move.
  if (!w || w->window() != window() || w->parentWidget() != this) return;
  w->move(w->x(), w->y() - points);
  if (item == PanelItem::kPrinterAddressField) change_address_->move(change_address_->x(), change_address_->y() - points);
}

// For example, if the address label's size hint is 140, then labels = 146, both fields start at x
// 156 and end 10 points left of the Change button, which is right-aligned at its own hint width or
// 90, whichever is wider.
void QtPanelView::FitTextsToTheirWidgets() {
  // The English texts fit the layout above; longer ones (French, Spanish,
  // Japanese) widen their widget and shorten its neighbour, so no text is cut.
  const int right = kPanelWidth - 10;
  int labels = std::max({120, printer_name_label_->sizeHint().width() + 6, printer_address_label_->sizeHint().width() + 6});
  int change = std::max(90, change_address_->sizeHint().width());
  change_address_->setGeometry(right - change, change_address_->y(), change, change_address_->height());
  int fieldRight = change_address_->x() - 10;
  for (QLabel* label : {printer_name_label_, printer_address_label_})
    label->setGeometry(label->x(), label->y(), labels, label->height());
  for (QLineEdit* field : {printer_name_, printer_address_})
    field->setGeometry(10 + labels, field->y(), fieldRight - 10 - labels, field->height());

  // The bottom row is packed from the right: Defaults at the edge and Full Properties 10 points to
  // its left; Customize keeps its x and only grows.
  int defaults = std::max(100, defaults_->sizeHint().width());
  defaults_->setGeometry(right - defaults, defaults_->y(), defaults, defaults_->height());
  int full = std::max(150, full_properties_->sizeHint().width());
  full_properties_->setGeometry(defaults_->x() - 10 - full, full_properties_->y(), full, full_properties_->height());
  int customize = std::max(130, customize_->sizeHint().width());
  customize_->setGeometry(customize_->x(), customize_->y(), customize, customize_->height());
}

// A maxRows of zero or less turns fitting off; fitting then happens only on a full pane redraw.
void QtPanelView::setPaneFitsShortcuts(int maxRows) {
  pane_fits_ = maxRows > 0;
  pane_->setFitsRows(maxRows);
}

// If the pane is 172 tall and the drawn rows need 220, delta is 48: the pane grows by 48, the
// separator and the three buttons move down 48, and the panel's fixed height grows by 48.
void QtPanelView::FitPaneHeight(std::size_t drawn) {
  // Never below the panel's own pane; what lies under the pane moves with it.
  static constexpr int kPanelPaneHeight = 172;
  const int delta = pane_->HeightForRows(drawn, kPanelPaneHeight) - pane_->height();
  if (delta == 0) return;
  pane_->resize(pane_->width(), pane_->height() + delta);
  for (QWidget* below : {static_cast<QWidget*>(separator_bottom_), static_cast<QWidget*>(customize_),
                         static_cast<QWidget*>(full_properties_), static_cast<QWidget*>(defaults_)})
    below->move(below->x(), below->y() + delta);
  ChangePanelHeight(delta);
}

// The height stays fixed, so the panel never stretches; a negative amount shrinks it.
void QtPanelView::ChangePanelHeight(int points) { setFixedHeight(height() + points); }

QLineEdit* QtPanelView::Field(PanelField field) const {
  switch (field) {
    case PanelField::kPrinterName: return printer_name_;
    case PanelField::kPrinterAddress: return printer_address_;
    case PanelField::kAddressDialogAddress: return address_dialog_->addressField();
    case PanelField::kAddressDialogName: return address_dialog_->printerNameField();
  }
  return nullptr;
}

void QtPanelView::SetFieldText(PanelField field, const std::string& text) {
  if (QLineEdit* f = Field(field)) f->setText(Q(text));
  // The address dialog gets its own copy of the panel's address each time it changes.
  if (field == PanelField::kPrinterAddress) address_dialog_->setPanelAddress(Q(text));
}

std::string QtPanelView::FieldText(PanelField field) const {
  QLineEdit* f = Field(field);
  return f ? f->text().toStdString() : std::string();
}

// Only the text colour changes, so the field stays usable: greyed text takes the field palette's
// disabled colour and normal text takes the panel's active colour. Greying the dialog's address
// field also greys the dialog's labels.
void QtPanelView::SetFieldGreyed(PanelField field, bool greyed) {
  QLineEdit* f = Field(field);
  if (!f) return;
  if (field == PanelField::kAddressDialogAddress) address_dialog_->setLabelsGreyed(greyed);
  QPalette palette = f->palette();
  palette.setColor(QPalette::Text, greyed ? palette.color(QPalette::Disabled, QPalette::Text)
                                          : this->palette().color(QPalette::Active, QPalette::Text));
  f->setPalette(palette);
}

void QtPanelView::SetAddressBidiChecked(bool checked) { address_dialog_->twoWayBox()->setChecked(checked); }

bool QtPanelView::AddressBidiChecked() const { return address_dialog_->isBIDIEnabled(); }

void QtPanelView::SetBrowseRows(const std::vector<BrowseRow>& rows) {
  std::vector<BrowsedPrinter> shown;
  // Browse rows carry no third value, so it is left empty.
  for (const BrowseRow& r : rows) shown.push_back({r.name, r.address, ""});
  address_dialog_->setBrowseRows(shown);
}

void QtPanelView::SetBrowseSortIndicator(bool shown, BrowseColumn column, bool ascending) {
  // Column index 0 is the name column and 1 the addresses column, the same mapping the
  // column-click handler reads back.
  address_dialog_->setSortIndicator(shown, column == BrowseColumn::kName ? 0 : 1, ascending);
}

// The language is tested only by its name, "Japanese".
void QtPanelView::DrawQuickAccessPane(const orlix::QuickAccessPane& pane) {
  // Japanese names get the shorter cut; the language is the current model's
  // unless the host said otherwise.
  OrlixFeaturesPDE* panel = CurrentOrlixFeaturesPDE();
  const char* language = panel && panel->getPPDPtr() ? panel->getPPDPtr()->LanguageVersion() : nullptr;
  const bool japanese = japanese_ || (language && std::strcmp(language, "Japanese") == 0);
  std::vector<PaneControl> controls;
  std::string signature;
  for (const QuickAccessControl& qc : pane.controls) {
    PaneControl pc;
    pc.tag = qc.tag;
    pc.kind = KindOf(qc.kind);
    pc.keyword = qc.keyword;
    // The origin is the control's position among those already converted, so it runs 0, 1, 2 in
    // pane order.
    pc.origin = PaneControlOrigin(controls.size());
    pc.label = pc.kind == PaneControlKind::kCheckBox ? CheckBoxTitle(qc.display_name)
                                                     : FieldLabel(qc.display_name, japanese);
    pc.enabled = qc.enabled;
    pc.text = qc.text;
    pc.secure = qc.secure;
    pc.items = qc.items;
    pc.itemEnabled = qc.item_enabled;
    // Pads with true (or truncates) to the item count, so items beyond the end of the given list
    // are enabled.
    pc.itemEnabled.resize(pc.items.size(), true);
    pc.selected = qc.selected;
    pc.checked = qc.checked;
    pc.iconEnabled = qc.enabled;
    // The selection for the icon lookup: a popup's selected display text (empty when out of
    // range), "True" or "False" for a check box, and the text of a job note.
    std::string selection = pc.kind == PaneControlKind::kPopup
                                ? (qc.selected >= 0 && qc.selected < static_cast<int>(qc.items.size())
                                       ? qc.items[qc.selected]
                                       : std::string())
                            : pc.kind == PaneControlKind::kCheckBox ? (qc.checked ? "True" : "False")
                                                                    : qc.text;
    if (pc.kind == PaneControlKind::kPopup && selection_keyword_) {
      // The lookup file names choices by keyword, not by their display text.
      std::string keyword = selection_keyword_(qc.keyword, qc.selected);
      if (!keyword.empty()) selection = keyword;
    }
    // An explicit icon path wins over the lookup.
    pc.iconPath = !qc.icon_path.empty() ? qc.icon_path : icons_.GetIconPath(WithoutStar(qc.keyword), selection);
    // The signature joins tag, kind number and keyword with ':', puts '|' before each item and
    // ends each control with ';'. Selection, check state, text and enabled state are left out, so
    // changing those alone keeps the same widgets.
    signature += std::to_string(qc.tag) + ":" + std::to_string(static_cast<int>(qc.kind)) + ":" + qc.keyword;
    for (const std::string& item : qc.items) signature += "|" + item;
    signature += ";";
    controls.push_back(std::move(pc));
  }
  // The same controls: only their states change, so a field being typed
  // into keeps its focus and cursor.
  if (signature == pane_signature_) {
    pane_->UpdateStates(controls);
  } else {
    pane_signature_ = signature;
    pane_->Draw(controls, pane.controls.size());
    // The height is refitted only on a full redraw, since updating states never changes the row
    // count.
    if (pane_fits_) FitPaneHeight(controls.size());
  }
  // Emitted after both the state update and the full redraw.
  emit paneDrawn();
}

void QtPanelView::SetQuickAccessEnabled(bool enabled) { pane_->SetAllEnabled(enabled); }

// The editor and dialog are built on the first call only. Later calls replace `customization_`,
// which the defaults lambda reads each time it runs, and reload the tree.
void QtPanelView::SetCustomizationData(const CustomizationDialogData& data) {
  customization_ = data;
  if (!customize_dialog_) {
    editor_ = std::make_unique<ShortcutListEditor>(
        PanelRules{},
        [this] {
          std::vector<QuickAccessEntry> list;
          for (const ShortcutChoice& c : customization_.defaults) list.push_back({c.display_name, c.keyword});
          return list;
        },
        [this](const std::vector<QuickAccessEntry>& list) {
          std::vector<std::string> keywords;
          for (const QuickAccessEntry& e : list) keywords.push_back(e.keyword);
          if (events_) events_->OnCustomizationOK(keywords);
        });
    customize_dialog_ = std::make_unique<CustomizeDialog>(editor_.get(), this);
    customize_dialog_->setWindowFlag(Qt::Dialog);
    // Cancel is reported to `events_` here; OK is reported by the editor's save callback, so on
    // acceptance the run is only ended.
    connect(customize_dialog_.get(), &QDialog::rejected, this, [this] {
      if (events_) events_->OnCustomizationCancel();
      EndModal(PanelWindow::kCustomizationDialog);
    });
    connect(customize_dialog_.get(), &QDialog::accepted, this,
            [this] { EndModal(PanelWindow::kCustomizationDialog); });
  }
  QuickAccessList tree;
  for (const ShortcutGroupChoice& g : data.available) {
    // Each group uses its display name for both name fields.
    QuickAccessGroup group{g.display_name, g.display_name, {}};
    for (const ShortcutChoice& c : g.controls) group.controls.push_back({c.display_name, c.keyword});
    tree.groups.push_back(std::move(group));
  }
  for (const ShortcutChoice& c : data.chosen) tree.shortcuts.push_back({c.display_name, c.keyword});
  customize_dialog_->Load(tree);
}

// Meant to be called repeatedly during a long operation; it returns false once the user has
// pressed Cancel. The first call creates the dialog with range 0..0, a busy indicator, and starts
// the timer; EndWaiting destroys the dialog, so the next wait starts a fresh timer.
bool QtPanelView::KeepWaiting(const LocalizedText& what) {
  if (!wait_) {
    wait_ = std::make_unique<QProgressDialog>(Q(what), Q(Localized("BidiStrings", "CANCEL", "Cancel")), 0, 0, this);
    wait_->setObjectName("orlixWait");
    wait_->setWindowModality(Qt::ApplicationModal);
    wait_->setAutoClose(false);
    wait_->setAutoReset(false);
    wait_->setMinimumDuration(kWaitShownAfterMs);
    wait_started_.start();
    emit waitShown(wait_.get());
  }
  wait_->setLabelText(Q(what));
  // Short waits stay invisible; a wait that lasts shows with its Cancel.
  if (!wait_->isVisible() && wait_started_.elapsed() >= kWaitShownAfterMs) wait_->show();
  // Handles up to 50 ms of pending events so the UI keeps drawing and a Cancel click reaches
  // wasCanceled.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return !wait_->wasCanceled();
}

void QtPanelView::EndWaiting() { wait_.reset(); }

// A window is reused while its row count stays the same; a different count builds a new window in
// its slot.
void QtPanelView::SetPopupJobNotes(PanelWindow window, const PopupJobNotesLayout& layout) {
  int n = static_cast<int>(layout.rows.size());
  auto& slot = popup_windows_[window];
  if (!slot || slot->rowCount() != n) {
    slot = ui::PopupJobNotesWindow::getPopupJobNoteWindow(n, this);
    // If the factory gives no window, the entry is removed, so WindowOf returns null and RunModal
    // on that window returns at once.
    if (!slot) {
      popup_windows_.erase(window);
      return;
    }
    slot->setWindowFlag(Qt::Dialog);
    ui::PopupJobNotesWindow* w = slot.get();
    w->setTextFilter([this](int row, const std::string& text) {
      return events_ ? events_->OnPopupJobNoteTextChanged(row, text) : text;
    });
    connect(w, &ui::PopupJobNotesWindow::alwaysClicked, this, [this] {
      if (events_) events_->OnPopupJobNotesAlwaysClicked();
    });
    connect(w, &QDialog::accepted, this, [this, w, window] {
      std::vector<std::string> answers;
      // Answers are collected in row order, one per row, from the window as it is when the dialog
      // is accepted.
      for (int i = 0; i < w->rowCount(); ++i) answers.push_back(w->rowText(i).toStdString());
      if (events_) events_->OnPopupJobNotesOK(answers);
      EndModal(window);
    });
    connect(w, &QDialog::rejected, this, [this, window] {
      if (events_) events_->OnPopupJobNotesCancel();
      EndModal(window);
    });
  }
  // An empty title falls back to the localized "Accounting".
  slot->setWindowTitle(layout.title.empty() ? Text("ACCOUNTING", "Accounting") : Q(layout.title));
  for (int i = 0; i < n; ++i) {
    const PopupJobNoteRow& row = layout.rows[i];
    slot->setRow(i, Q(row.label), Q(row.text), row.secure, row.max_length);
  }
  slot->setLastChecked(layout.last_checked);
}

}  // namespace orlix::ui
