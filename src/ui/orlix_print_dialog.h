// Hosting the Orlix panel in a Qt application's print dialog.
//
//   QPrinter printer;
//   QPrintDialog dialog(&printer);
//   auto* panel = orlix::ui::PrintDialogPanel::Attach(&dialog);  // null: not an Orlix queue
//   if (dialog.exec() == QDialog::Accepted && (!panel || panel->shouldPrint())) { ... print ... }
//
// Attach adds the panel to the dialog as an option tab
// (QAbstractPrintDialog::setOptionTabs) and runs its lifecycle with the
// dialog: the panel is created for the dialog's queue when attached and
// shown; accepting the dialog saves the panel and runs its print step
// (the popup job-notes prompt, the job ticket); rejecting it closes the
// panel. The panel belongs to the dialog and goes with it.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "util/private_folder.h"
#include "util/user_notice.h"

class OrlixFeaturesPDE;
class QPrintDialog;
class QPrinter;

namespace orlix {
class Host;
}

namespace orlix::ui {

class QtPanelView;

class PrintDialogPanel : public QObject {
  Q_OBJECT
 public:
  struct Options {
    // Makes the host for the dialog's printer (tests and hosts of their
    // own); by default a host on the CUPS queue the printer names.
    std::function<std::unique_ptr<Host>(QPrinter* printer)> hostFactory;
    // Folder of the bundle (string tables, icons); default the installed one.
    std::string bundlePath;
  };

  // Adds the panel to `dialog`; null when the dialog's queue is not one of
  // ours (then the dialog is left as it was).
  static PrintDialogPanel* Attach(QPrintDialog* dialog, Options options);
  static PrintDialogPanel* Attach(QPrintDialog* dialog) { return Attach(dialog, Options()); }
  ~PrintDialogPanel() override;

  // After the dialog was accepted: whether the job should print (false when
  // the user cancelled the popup job-notes prompt).
  bool shouldPrint() const { return should_print_; }
  // The job options of the print, as `orlixpde print` and orlixpde-print
  // send them: the dialog's copies, orientation and paper, then the print
  // settings' options (among them the reference to the print's ticket).
  std::vector<std::pair<std::string, std::string>> jobOptions() const;

  OrlixFeaturesPDE* panel() const { return panel_.get(); }
  QtPanelView* view() const { return view_; }
  Host* host() const { return host_.get(); }

 private:
  PrintDialogPanel(QPrintDialog* dialog, std::unique_ptr<Host> host, OwnedPrivateFolder folder);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Opens the dialog's options area on the panel's tab.
  void ShowPanelTab();
  void Accepted();
  void Rejected();

  QPrintDialog* dialog_;
  // Members go in reverse order: the panel, then the host, then the folder
  // that holds the panel's PPD copy.
  OwnedPrivateFolder private_folder_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<ScopedUserNoticeHandler> notices_;
  QtPanelView* view_;  // owned by the dialog (its option tab)
  std::unique_ptr<OrlixFeaturesPDE> panel_;
  bool should_print_ = false;
};

}  // namespace orlix::ui
