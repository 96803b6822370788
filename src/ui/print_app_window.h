// PrintAppWindow: the window of orlixpde-print, our print app for
// applications that do not host the panel: the queue chosen among the CUPS
// destinations, copies, orientation and paper, and the panel shown at once.
// Print runs the panel's print step (job-notes prompt, the job's ticket to
// the queue) on the window's thread, then submits the document with the
// print's settings and waits for the job's end on a worker thread: the
// window stays alive, the wait can be cancelled, and every failure ends in
// an alert.
#pragma once

#include <QString>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/cups/cups_print_job.h"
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

class CupsOptionsView;
class QtPanelView;

class PrintAppWindow : public QWidget {
  Q_OBJECT
 public:
  struct Services {
    // The queues to offer (default: the CUPS destinations).
    std::function<std::vector<QueueInfo>()> queues;
    // A host for a queue (default: the CUPS queue itself); null when the
    // queue cannot be reached. `folder` is private to this window.
    std::function<std::unique_ptr<Host>(QueueInfo queue, const std::string& folder)> host;
    // Submits the file (default: libcups). Runs on the worker thread.
    std::function<SubmittedJob(const std::string& queue, const std::string& file, const std::string& title,
                               const JobOptions& options)>
        submit;
    // Waits for the job's end (default: libcups). Runs on the worker thread.
    std::function<JobWait(int job_id, std::chrono::steady_clock::time_point deadline,
                          const std::atomic<bool>* cancel)>
        wait;
    // Cancels a job (default: libcups). Runs on the worker thread.
    std::function<bool(const std::string& queue, int job_id)> cancelJob;
    // The queue's state (default: asks CUPS).
    std::function<QueueState(const std::string& queue)> queueState;
  };

  explicit PrintAppWindow(const QString& file, Services services = {}, QWidget* parent = nullptr);
  ~PrintAppWindow() override;

  QComboBox* queueBox() const { return queue_; }
  QSpinBox* copiesBox() const { return copies_; }
  QComboBox* orientationBox() const { return orientation_; }
  QComboBox* paperBox() const { return paper_; }
  QPushButton* printButton() const { return print_; }
  QPushButton* cancelButton() const { return cancel_; }
  QLabel* statusLabel() const { return status_; }
  // The panel of the chosen queue, or null for a queue that is not ours.
  OrlixFeaturesPDE* panel() const { return panel_.get(); }
  QtPanelView* panelView() const { return view_; }
  // The options of a queue that is not ours, through CUPS; null otherwise.
  CupsOptionsView* cupsOptions() const { return cups_options_; }
  // Whether a job is being submitted or waited for.
  bool busy() const { return worker_.joinable(); }
  // The orientation chosen, as the host numbers it (1 portrait, 2 landscape,
  // 3 reverse portrait, 4 reverse landscape).
  int hostOrientation() const;

  // Starts printing; false when nothing was sent (after an alert, or when
  // the user cancelled the job-notes prompt). The end comes as
  // printFinished.
  bool Print();
  // Stops waiting for the job and cancels it.
  void CancelPrint();

 signals:
  // The print ended: the job id (0 when none was created), whether it
  // completed, and what the user was told.
  void printFinished(int job_id, bool completed, const QString& message);
  // An alert is shown on the window (tests answer it from here).
  void alertShown(QWidget* alert);

 private:
  void QueueChosen(int index);
  // A queue that is not ours: its PPD's papers and options through CUPS.
  void ShowCupsOptions(const std::string& ppdPath);
  void ClosePanel();
  // Keeps the app's orientation, paper and copies and the panel's model in
  // step, one way or the other.
  void OrientationChosen();
  void PaperChosen();
  void CopiesChosen();
  void PaneDrawn();
  void Alert(const QString& text);
  void JobSubmitted(int job_id);
  void JobEnded(int job_id, bool completed, const QString& message, bool alert);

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
  QPushButton* cancel_;
  QPushButton* close_;
  QVBoxLayout* panel_area_;
  QtPanelView* view_ = nullptr;
  CupsOptionsView* cups_options_ = nullptr;
  std::unique_ptr<Host> host_;
  std::unique_ptr<OrlixFeaturesPDE> panel_;
  std::string ticket_id_;  // the ticket the print path wrote for the job in hand
  bool syncing_ = false;  // a change made to keep the two sides in step
  std::thread worker_;
  std::atomic<bool> cancel_requested_{false};
};

}  // namespace orlix::ui
