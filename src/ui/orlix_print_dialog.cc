/*
 * Attaches the Orlix features panel to a Qt print dialog as an option tab and drives the panel's
 * lifecycle from the dialog's signals. Attach makes a private folder and a host for the dialog's
 * printer, then builds a PrintDialogPanel. By default the host is a CUPS queue host seeded with
 * the dialog's copies, orientation and page size. The object is a child of the dialog, so it is
 * deleted with it. The constructor creates the panel under a retry while the PPD changes, and a
 * show of the dialog opens the panel's tab. Acceptance pushes the dialog's values into the host
 * and model and saves, rejection closes the panel, and jobOptions assembles the spooler options
 * afterwards.
 */
#include "ui/orlix_print_dialog.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

#include "host/cups/cups_host.h"
#include "host/host.h"
#include "panel/orlix_features_pde.h"
#include "panel/pde_bundle.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "util/user_notice.h"
#include "ui/alerts.h"
#include "ui/qt_panel_view.h"
#include "ui/queue_host.h"
#include "ui/ui_text.h"

namespace orlix::ui {

namespace {

// Maps the page layout to the orientation code used throughout this file: 2 for landscape and 1
// for anything else, so a portrait QPrinter gives 1.
int HostOrientation(const QPrinter* printer) {
  return printer->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

// A null host from the queue passes straight through, and Attach then returns null.
std::unique_ptr<Host> CupsQueueHost(QPrinter* printer, const std::string& privateFolder) {
  std::unique_ptr<Host> host = MakeCupsQueueHost(printer->printerName().toStdString(), privateFolder);
  // Seeds the host with the dialog's copies, orientation and page-size key, so the panel opens on
  // what the dialog shows.
  if (host)
    ApplyDialogValues(*host, printer->copyCount(), HostOrientation(printer),
                      printer->pageLayout().pageSize().key().toStdString());
  return host;
}

}  // namespace

// A null dialog or printer returns null before anything is created. A bundle path in the options
// replaces the path that every later PDEBundlePath lookup returns.
PrintDialogPanel* PrintDialogPanel::Attach(QPrintDialog* dialog, Options options) {
  if (!dialog || !dialog->printer()) return nullptr;
  if (!options.bundlePath.empty()) SetPDEBundlePath(options.bundlePath);
  // The dialog's private folder (PPD copy, local presets) lives as long as
  // the panel does; the host works in it.
  std::string why;
  OwnedPrivateFolder folder = OwnedPrivateFolder::Make("orlixpde-", &why);
  // A failed folder only tells the user why; attaching goes on with the empty path.
  if (folder.path().empty()) NoticeUser(why);
  // A caller's factory replaces the CUPS host entirely and is not given the folder.
  std::unique_ptr<Host> host = options.hostFactory ? options.hostFactory(dialog->printer())
                                                   : CupsQueueHost(dialog->printer(), folder.path());
  if (!host) return nullptr;
  auto* attached = new PrintDialogPanel(dialog, std::move(host), std::move(folder));
  // The constructor cannot return failure, so a null panel_ afterwards means the panel did not
  // start and the object is deleted here.
  if (!attached->panel_) {
    delete attached;
    return nullptr;
  }
  return attached;
}

PrintDialogPanel::PrintDialogPanel(QPrintDialog* dialog, std::unique_ptr<Host> host, OwnedPrivateFolder folder)
    : QObject(dialog),
      dialog_(dialog),
      private_folder_(std::move(folder)),
      host_(std::move(host)),
      notices_(ShowNoticesOn(dialog)) {
  // The view has no parent yet; setOptionTabs later hands it to the dialog, and until then the
  // constructor deletes it itself on failure.
  view_ = new QtPanelView;
  view_->setWindowTitle(Text("PDE Panel Title", "Orlix Features"));
  if (auto bundle = PDEBundle::Open(PDEBundlePath()))
    view_->setResourceFolder(QString::fromStdString(bundle->ResourcesPath()));
  // The panel reaches its host through the current-host slot, so the host is installed for the
  // whole creation.
  ScopedCurrentHost installed(*host_);
  // Creation is retried while the printer's PPD changes under it; the lambda reports success as a
  // non-null panel.
  RetryWhilePPDChanges(host_->GetPrinter(), [this] {
    panel_ = OrlixFeaturesPDE::initWithCallback(host_.get(), view_);
    return panel_ != nullptr;
  });
  if (!panel_) {
    delete view_;
    view_ = nullptr;
    return;
  }
  view_->setWindowTitle(QString::fromStdString(panel_->panelName()));
  panel_->willShow();
  dialog_->setOptionTabs({view_});
  // The queue's options are ours to set: Qt's own PPD page would send them
  // a second time, so its properties button goes.
  for (QAbstractButton* b : dialog_->findChildren<QAbstractButton*>("properties")) b->hide();
  // The panel goes before the view does, whoever deletes it first.
  view_->setCloseHook([this] {
    // If the view is deleted first, the panel goes while its view still exists, and clearing view_
    // keeps later code off the deleted widget.
    panel_.reset();
    view_ = nullptr;
  });
  // The dialog's Show events trigger ShowPanelTab each time it opens.
  dialog_->installEventFilter(this);
  connect(dialog_, &QDialog::accepted, this, &PrintDialogPanel::Accepted);
  connect(dialog_, &QDialog::rejected, this, &PrintDialogPanel::Rejected);
}

// Dropping the panel first keeps the member order the header asks for; clearing the hook stops a
// surviving view from calling into a deleted object.
PrintDialogPanel::~PrintDialogPanel() {
  panel_.reset();
  if (view_) view_->setCloseHook(nullptr);
}

bool PrintDialogPanel::eventFilter(QObject* watched, QEvent* event) {
  // The zero timer posts the tab switch so it runs after the dialog has finished showing and
  // laying out its children.
  if (watched == dialog_ && event->type() == QEvent::Show)
    QTimer::singleShot(0, this, &PrintDialogPanel::ShowPanelTab);
  return QObject::eventFilter(watched, event);
}

void PrintDialogPanel::ShowPanelTab() {
  if (!view_) return;
  // The properties buttons are hidden on every show as well as in the constructor.
  for (QAbstractButton* b : dialog_->findChildren<QAbstractButton*>("properties")) b->hide();
  // The panel shows at once, not behind the dialog's collapsed options.
  if (!view_->isVisible())
    for (QPushButton* b : dialog_->findChildren<QPushButton*>())
      if (b->text().contains(">>")) b->click();
  // Tab widgets that do not hold the view answer -1 and are left alone.
  for (QTabWidget* tabs : dialog_->findChildren<QTabWidget*>())
    if (int index = tabs->indexOf(view_); index >= 0) tabs->setCurrentIndex(index);
}

void PrintDialogPanel::Accepted() {
  // Nothing to do when the panel never started or the view's close hook dropped it.
  if (!panel_) return;
  ScopedCurrentHost installed(*host_);
  // The host gets the dialog's final values, which may differ from those seen when the panel was
  // created.
  ApplyDialogValues(*host_, dialog_->printer()->copyCount(), HostOrientation(dialog_->printer()),
                    dialog_->printer()->pageLayout().pageSize().key().toStdString());
  // The ticket's copies and orientation are the dialog's.
  if (KAVPPD* model = panel_->getPPDPtr(); model && model->GetControls()) {
    // A model without either control simply skips that value.
    if (PPDXControl* copies = model->GetControls()->Find("*VXCopies", nullptr, true))
      copies->SetCurrentControlWithCFString(std::to_string(dialog_->printer()->copyCount()));
    if (PPDXControl* orientation = model->GetControls()->Find("*VX_PAPER_ORIENTATION", nullptr, true))
      orientation->SetCurrentControlWithCFString(HostOrientation(dialog_->printer()) == 2 ? "Landscape" : "Portrait");
  }
  // Saving comes before shouldPrint, whose answer is stored for the caller's shouldPrint().
  panel_->saveValuesAndReturnError();
  should_print_ = panel_->shouldPrint();
  panel_->printWindowWillClose(true);
}

void PrintDialogPanel::Rejected() {
  // Closes the panel without saving; should_print_ is forced false.
  if (!panel_) return;
  ScopedCurrentHost installed(*host_);
  panel_->shouldHide();
  panel_->printWindowWillClose(false);
  should_print_ = false;
}

// Works with or without a live panel: with no panel or host the print settings are null and only
// the dialog's copies, orientation and paper go in. The pane's orientation control, when found,
// goes to SpoolerOrientation with the dialog's orientation.
std::vector<std::pair<std::string, std::string>> PrintDialogPanel::jobOptions() const {
  QPrinter* printer = dialog_->printer();
  PPDXControl* paneOrientation = nullptr;
  if (KAVPPD* model = panel_ ? panel_->getPPDPtr() : nullptr; model && model->GetControls())
    paneOrientation = model->GetControls()->Find("*VX_PAPER_ORIENTATION", nullptr, true);
  return PrintJobOptions(panel_ && host_ ? host_->GetPrintSettings() : nullptr, printer->copyCount(),
                         SpoolerOrientation(HostOrientation(printer), paneOrientation),
                         printer->pageLayout().pageSize().key().toStdString());
}

}  // namespace orlix::ui
