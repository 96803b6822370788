// PrintAppWindow: the window of orlixpde-print, our print app for
// applications that do not host the panel: the queue chosen among the CUPS
// destinations, copies, orientation and paper, and the panel shown at once.
// Print runs the panel's print step and submits the document through
// libcups with the panel's choices as job options, each once.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/queue_host.h"
#include "util/private_folder.h"
#include "util/user_notice.h"

class OrlixFeaturesPDE;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace orlix::ui {

class QtPanelView;

using JobOptions = std::vector<std::pair<std::string, std::string>>;

class PrintAppWindow : public QWidget {
  Q_OBJECT
 public:
  struct Services {
    // The queues to offer (default: the CUPS destinations).
    std::function<std::vector<QueueInfo>()> queues;
    // A host for a queue (default: the CUPS queue itself); null when the
    // queue cannot be reached. `folder` is private to this window.
    std::function<std::unique_ptr<Host>(QueueInfo queue, const std::string& folder)> host;
    // Submits the file; answers the job id, 0 on failure (default: libcups).
    std::function<int(const std::string& queue, const std::string& file, const std::string& title,
                      const JobOptions& options)>
        submit;
  };

  explicit PrintAppWindow(const QString& file, Services services = {}, QWidget* parent = nullptr);
  ~PrintAppWindow() override;

  QComboBox* queueBox() const { return queue_; }
  QSpinBox* copiesBox() const { return copies_; }
  QComboBox* orientationBox() const { return orientation_; }
  QComboBox* paperBox() const { return paper_; }
  QPushButton* printButton() const { return print_; }
  QLabel* statusLabel() const { return status_; }
  // The panel of the chosen queue, or null for a queue that is not ours.
  OrlixFeaturesPDE* panel() const { return panel_.get(); }
  QtPanelView* panelView() const { return view_; }

  // Prints; answers the job id (0 when nothing was sent).
  int Print();

 private:
  void QueueChosen(int index);
  void ClosePanel();

  QString file_;
  Services services_;
  std::vector<QueueInfo> queues_;
  OwnedPrivateFolder folder_;  // the panel's PPD copy and presets; goes last
  std::unique_ptr<ScopedUserNoticeHandler> notices_;
  QComboBox* queue_;
  QSpinBox* copies_;
  QComboBox* orientation_;
  QComboBox* paper_;
  QLabel* file_label_;
  QLabel* no_panel_;
  QLabel* status_;
  QPushButton* print_;
  QPushButton* close_;
  QVBoxLayout* panel_area_;
  QtPanelView* view_ = nullptr;
  std::unique_ptr<Host> host_;
  std::unique_ptr<OrlixFeaturesPDE> panel_;
};

}  // namespace orlix::ui
