/*
 * Runs a standalone print window: a queue list, copies, orientation and paper controls, the Orlix
 * panel or a plain CUPS options view for the chosen queue, and a worker thread that submits the
 * file and waits for the job. Choosing a queue tears down the previous panel and host and builds
 * new ones, falling back to the CUPS options view when no panel starts. The window's controls and
 * the panel's model follow each other both ways, and syncing_ stops one side's update from echoing
 * back. Print saves the panel and asks shouldPrint on the UI thread, then hands submission and
 * waiting to worker_, whose results return through queued calls to JobSubmitted and JobEnded.
 */
#include "ui/print_app_window.h"

#include <cups/cups.h>
#include <stdlib.h>
#include <unistd.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QMessageBox>
#include <filesystem>
#include <future>

#include "jobticket/model_lookup.h"
#include "host/cups/cups_host.h"
#include "host/host.h"
#include "host/page_format.h"
#include "panel/orlix_features_pde.h"
#include "panel/pde_bundle.h"
#include "panel/print_path.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "serverdata/command_job_seam.h"
#include "serverdata/job_completion.h"
#include "util/user_notice.h"
#include "ui/alerts.h"
#include "ui/cups_options_view.h"
#include "ui/qt_panel_view.h"
#include "ui/ui_text.h"
#include "util/log.h"

namespace orlix::ui {

namespace {

// Runs `wait` on a worker thread while the window goes on painting (user
// input waits: the panel is in the middle of its print step).
template <class Wait>
auto WhileResponsive(Wait wait) {
  // launch::async forces a separate thread. The loop polls every 20 ms and between polls processes
  // only non-input events, so painting continues while clicks and keys stay queued.
  auto done = std::async(std::launch::async, std::move(wait));
  while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  // get returns the worker's result or rethrows its exception.
  return done.get();
}

// The queue as the panel sees it in the app: waiting for the ticket's
// command job (which queues behind a job in progress) keeps the window alive.
class ResponsiveCupsPrinter : public CupsPrinter {
 public:
  using CupsPrinter::CupsPrinter;
  std::string WaitForCommand(std::string_view job_title, std::chrono::milliseconds limit,
                             std::string_view done_message) override {
    // The views are copied into owned strings before the lambda captures them.
    const std::string title(job_title);
    const std::string done(done_message);
    return WhileResponsive([this, title, limit, done] { return CupsPrinter::WaitForCommand(title, limit, done); });
  }
};

class ResponsiveCupsHost : public CupsHost {
 public:
  explicit ResponsiveCupsHost(const std::string& queue) : CupsHost(queue), responsive_(queue) {
    // The session's current printer becomes responsive_, so the panel's command waits pass through
    // WhileResponsive.
    if (auto* session = dynamic_cast<MemoryPrintSession*>(GetPrintSession())) session->SetCurrentPrinter(&responsive_);
  }
  ~ResponsiveCupsHost() override {
    // The session is pointed back at the host's own printer before responsive_ is destroyed, so it
    // never holds a dangling pointer.
    if (auto* session = dynamic_cast<MemoryPrintSession*>(GetPrintSession())) session->SetCurrentPrinter(&printer());
  }

 private:
  ResponsiveCupsPrinter responsive_;
};

// A queue the printer object says does not exist gives null, which QueueChosen reports as an
// unknown printer.
std::unique_ptr<Host> CupsHostFor(QueueInfo queue, const std::string& privateFolder) {
  auto host = std::make_unique<ResponsiveCupsHost>(queue.name);
  if (!privateFolder.empty()) host->SetTemporaryFolder(privateFolder);
  if (!host->printer().Exists()) return nullptr;
  return host;
}

SubmittedJob CupsSubmit(const std::string& queue, const std::string& file, const std::string& title,
                        const JobOptions& options) {
  return SubmitPrintJob(queue, {file}, options, title);
}

bool CupsCancel(const std::string& queue, int job_id) { return CancelPrintJob(queue, job_id); }

// How long the app waits for a job before it says the job did not end (the
// wait ends at once when the queue stops).
constexpr auto kJobDeadline = std::chrono::minutes(10);
// Shortcut rows the app shows before its pane scrolls (two shortcuts a row).
constexpr int kPaneRowsShown = 5;

// The command-job wait of the app's CUPS queue: a stopped queue runs no
// command job, so there is nothing to wait for (the job stays queued and
// is answered when the queue runs again); otherwise the wait runs on a
// worker thread while the window goes on painting.
CommandJobEnd ResponsiveCommandJobWait(const char* title) {
  // A null title has nothing to wait for.
  if (title == nullptr) return CommandJobEnd::kNoEnd;
  Printer* printer = CurrentHost().GetPrinter();
  if (printer != nullptr) {
    // Any problem text for the queue's state skips the wait and logs a warning.
    const std::string problem = QueueProblem(printer->Name(), CupsQueueState(printer->Name()));
    if (!problem.empty()) {
      LogLine(LogLevel::kWarning, "not waiting for command job " + std::string(title) + ": " + problem);
      return CommandJobEnd::kNoEnd;
    }
  }
  // The title is copied so the worker thread owns its string.
  std::string wanted = title;
  return WhileResponsive([wanted] { return WaitForCommandJobEnd(wanted.c_str()); });
}

// The host orientations in the order of the app's list.
constexpr int kOrientations[] = {kOrientationPortrait, kOrientationLandscape, kOrientationReverseLandscape,
                                 kOrientationReversePortrait};

// Reverse landscape counts as landscape, so the model's two-valued control sees it as "Landscape".
bool IsLandscape(int hostOrientation) {
  return hostOrientation == kOrientationLandscape || hostOrientation == kOrientationReverseLandscape;
}

// Null when the panel, its model, the controls or the keyword is missing.
PPDXControl* ModelControl(OrlixFeaturesPDE* panel, const char* keyword) {
  if (panel == nullptr || panel->getPPDPtr() == nullptr || panel->getPPDPtr()->GetControls() == nullptr)
    return nullptr;
  return panel->getPPDPtr()->GetControls()->Find(keyword, nullptr, true);
}


}  // namespace

PrintAppWindow::PrintAppWindow(const QString& file, Services services, QWidget* parent)
    : QWidget(parent), file_(file), services_(std::move(services)) {
  // Each service the caller leaves empty gets its CUPS default.
  if (!services_.queues) services_.queues = ListCupsQueues;
  if (!services_.host) services_.host = CupsHostFor;
  if (!services_.submit) services_.submit = CupsSubmit;
  if (!services_.wait) services_.wait = WaitForJobEnd;
  if (!services_.cancelJob) services_.cancelJob = CupsCancel;
  if (!services_.queueState) services_.queueState = CupsQueueState;
  notices_ = ShowNoticesOn(this);
  std::string why;
  folder_ = OwnedPrivateFolder::Make("orlixpde-print-", &why);
  // With no folder, QueueChosen later stops before making a host, so no panel opens.
  if (folder_.path().empty()) NoticeUser(why);

  setObjectName("orlixpdePrint");
  setWindowTitle(Text("PRINT_TITLE", "Print"));
  queue_ = new QComboBox(this);
  queue_->setObjectName("queueBox");
  file_label_ = new QLabel(file.isEmpty() ? Text("NO_FILE", "(no file: the panel only)")
                                          : QFileInfo(file).fileName(), this);
  copies_ = new QSpinBox(this);
  copies_->setObjectName("copiesBox");
  // PaneDrawn copies a model's copy count only when it lies within this range.
  copies_->setRange(1, 9999);
  orientation_ = new QComboBox(this);
  orientation_->setObjectName("orientationBox");
  // Each item carries its orientation code as data, which hostOrientation reads back.
  orientation_->addItem(Text("PORTRAIT", "Portrait"), kOrientations[0]);
  orientation_->addItem(Text("LANDSCAPE", "Landscape"), kOrientations[1]);
  orientation_->addItem(Text("REVERSE_LANDSCAPE", "Reverse Landscape"), kOrientations[2]);
  orientation_->addItem(Text("REVERSE_PORTRAIT", "Reverse Portrait"), kOrientations[3]);
  paper_ = new QComboBox(this);
  paper_->setObjectName("paperBox");

  auto* form = new QFormLayout;
  form->addRow(Text("PRINTER", "&Printer:"), queue_);
  form->addRow(Text("DOCUMENT", "Document:"), file_label_);
  // Each label takes the keyboard to its field (the "&" key of its text).
  auto label = [this](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, this);
    l->setBuddy(buddy);
    return l;
  };
  auto* row = new QHBoxLayout;
  row->addWidget(copies_);
  row->addSpacing(12);
  row->addWidget(label(Text("ORIENTATION", "&Orientation:"), orientation_));
  row->addWidget(orientation_);
  row->addSpacing(12);
  row->addWidget(label(Text("PAPER", "Pap&er:"), paper_));
  row->addWidget(paper_, 1);
  form->addRow(label(Text("COPIES", "Cop&ies:"), copies_), row);

  panel_area_ = new QVBoxLayout;
  no_panel_ = new QLabel(Text("NO_PANEL", "This printer has no Orlix options."), this);
  no_panel_->setAlignment(Qt::AlignCenter);
  // The placeholder keeps the panel's width when no panel shows.
  no_panel_->setMinimumSize(QtPanelView::kPanelWidth, 80);
  panel_area_->addWidget(no_panel_);

  status_ = new QLabel(this);
  status_->setObjectName("statusLabel");
  status_->setWordWrap(true);
  print_ = new QPushButton(Text("PRINT", "P&rint"), this);
  print_->setObjectName("printButton");
  print_->setDefault(true);
  // Without a file the window only shows the panel and cannot print.
  print_->setEnabled(!file.isEmpty());
  cancel_ = new QPushButton(Text("CANCEL_JOB", "Cancel &Job"), this);
  cancel_->setObjectName("cancelButton");
  cancel_->hide();
  close_ = new QPushButton(Text("CLOSE", "C&lose"), this);
  close_->setObjectName("closeButton");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(status_, 1);
  buttons->addWidget(cancel_);
  buttons->addWidget(close_);
  buttons->addWidget(print_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(panel_area_);
  layout->addLayout(buttons);
  // The window resizes to its layout as panels and option views come and go.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(print_, &QPushButton::clicked, this, [this] { Print(); });
  connect(cancel_, &QPushButton::clicked, this, &PrintAppWindow::CancelPrint);
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  connect(queue_, &QComboBox::currentIndexChanged, this, &PrintAppWindow::QueueChosen);
  connect(orientation_, &QComboBox::currentIndexChanged, this, &PrintAppWindow::OrientationChosen);
  connect(paper_, &QComboBox::currentIndexChanged, this, &PrintAppWindow::PaperChosen);
  // These connections come before the list is filled, so adding the first queue fires
  // currentIndexChanged and QueueChosen(0) opens that queue at once.
  connect(copies_, &QSpinBox::valueChanged, this, &PrintAppWindow::CopiesChosen);

  queues_ = services_.queues();
  for (const QueueInfo& q : queues_)
    queue_->addItem(q.makeAndModel.empty() ? Q(q.name) : Q(q.name + "  (" + q.makeAndModel + ")"));
  // With no queues nothing can print, and the status says so.
  if (queues_.empty()) {
    status_->setText(Text("NO_QUEUES", "No printers are set up."));
    print_->setEnabled(false);
  }
  setTabOrder(queue_, copies_);
  setTabOrder(copies_, orientation_);
  setTabOrder(orientation_, paper_);
}

PrintAppWindow::~PrintAppWindow() {
  // Asks a running wait to stop and joins the worker before anything it touches is destroyed.
  cancel_requested_ = true;
  if (worker_.joinable()) worker_.join();
  // No events run while the window goes: the panel's last waits block.
  if (dynamic_cast<CupsHost*>(host_.get()) != nullptr) SetCommandJobWait(WaitForCommandJobEnd);
  ClosePanel();
}

int PrintAppWindow::hostOrientation() const {
  // Data outside 1 to 4, such as 0 when nothing is selected, falls back to portrait.
  const int orientation = orientation_->currentData().toInt();
  return orientation >= 1 && orientation <= 4 ? orientation : kOrientationPortrait;
}

void PrintAppWindow::ClosePanel() {
  if (panel_) {
    // The panel is told the window closes without printing, under its host, before the panel and
    // then the host are released.
    ScopedCurrentHost installed(*host_);
    panel_->printWindowWillClose(false);
  }
  panel_.reset();
  host_.reset();
  if (view_) {
    panel_area_->removeWidget(view_);
    delete view_;
    view_ = nullptr;
  }
  if (cups_options_) {
    panel_area_->removeWidget(cups_options_);
    delete cups_options_;
    cups_options_ = nullptr;
  }
}

void PrintAppWindow::QueueChosen(int index) {
  ClosePanel();
  {
    // paper_->clear() emits currentIndexChanged; syncing_ is raised so PaperChosen ignores it,
    // then restored to its previous value rather than cleared.
    const bool was = syncing_;
    syncing_ = true;
    paper_->clear();
    syncing_ = was;
  }
  no_panel_->show();
  no_panel_->setMinimumHeight(80);
  status_->clear();
  // An invalid index or missing folder stops after the reset, leaving the no-options label.
  if (index < 0 || index >= static_cast<int>(queues_.size()) || folder_.path().empty()) return;
  // A queue that would not print now is told at once (the panel still opens).
  if (const std::string problem = QueueProblem(queues_[index].name, services_.queueState(queues_[index].name));
      !problem.empty())
    status_->setText(Q(problem));
  // The queue's problem, if any, stays in the status while the panel still opens.
  host_ = services_.host(queues_[index], folder_.path());
  if (!host_) {
    status_->setText(Text("NO_SUCH_QUEUE", "The print system does not know printer %1.").arg(Q(queues_[index].name)));
    return;
  }
  // The CUPS host installs the library's command-job wait; ours keeps the
  // window painting and does not wait on a stopped queue.
  if (dynamic_cast<CupsHost*>(host_.get()) != nullptr) SetCommandJobWait(ResponsiveCommandJobWait);
  ScopedCurrentHost installed(*host_);
  view_ = new QtPanelView(this);
  // The app has room: every shortcut row shows without scrolling.
  view_->setPaneFitsShortcuts(kPaneRowsShown);
  if (auto bundle = PDEBundle::Open(PDEBundlePath()))
    view_->setResourceFolder(QString::fromStdString(bundle->ResourcesPath()));
  // Creation is retried while the PPD changes; success is a non-null panel.
  RetryWhilePPDChanges(host_->GetPrinter(), [this] {
    panel_ = OrlixFeaturesPDE::initWithCallback(host_.get(), view_);
    return panel_ != nullptr;
  });
  if (!panel_) {
    delete view_;
    view_ = nullptr;
    // A queue of ours whose PPD this user cannot read must not pass for a
    // queue without options.
    Printer* printer = host_->GetPrinter();
    // With no printer or no PPD path, neither the message nor the CUPS view appears.
    const std::optional<std::string> ppd = printer != nullptr ? printer->PPDPath() : std::nullopt;
    std::error_code error;
    // An empty file, a failed size query or no read access all count as unreadable; a PPD readable
    // only by root, for one, fails access for an ordinary user.
    if (ppd && !ppd->empty() &&
        (std::filesystem::file_size(*ppd, error) == 0 || error || ::access(ppd->c_str(), R_OK) != 0))
      status_->setText(Text("PPD_UNREADABLE", "The PPD of printer %1 cannot be read.").arg(Q(queues_[index].name)));
    else if (ppd && !ppd->empty())
      ShowCupsOptions(*ppd);
    return;
  }
  panel_->willShow();
  no_panel_->hide();
  panel_area_->addWidget(view_);
  // Both signals pull the model's values back into the window's controls.
  connect(view_, &QtPanelView::paneDrawn, this, &PrintAppWindow::PaneDrawn);
  connect(view_, &QtPanelView::paneEdited, this, &PrintAppWindow::PaneDrawn);
  // The papers of the queue, the model's current one chosen.
  syncing_ = true;
  // Papers follow the popup's item order, so list index i is popup value i+1; a popup value of 3
  // selects index 2.
  if (PPDXPopupControl* sizes = FindModelPopup(panel_->getPPDPtr(), "*PageSize")) {
    for (const auto& item : sizes->Items())
      paper_->addItem(Q(item->title()), Q(std::string(item->keyword())));
    paper_->setCurrentIndex(sizes->GetValue() - 1);
  }
  syncing_ = false;
  // The app shows what the panel restored.
  PaneDrawn();
}

void PrintAppWindow::ShowCupsOptions(const std::string& ppdPath) {
  auto* options = new CupsOptionsView(ppdPath, this);
  // An invalid view is discarded and the no-options label stays.
  if (!options->isValid()) {
    delete options;
    return;
  }
  cups_options_ = options;
  // The label shrinks to make room for the options view.
  no_panel_->setMinimumHeight(0);
  cups_options_->setMinimumSize(QtPanelView::kPanelWidth, 220);
  panel_area_->addWidget(cups_options_);
  int chosen = -1;
  syncing_ = true;
  // pageSizes reports the PPD's current size through chosen; -1 leaves the list's first item.
  for (const auto& [keyword, name] : cups_options_->pageSizes(&chosen)) paper_->addItem(Literal(name), Q(keyword));
  if (chosen >= 0) paper_->setCurrentIndex(chosen);
  syncing_ = false;
}

// The pane's orientation knows only portrait and landscape: a reverse
// orientation of the app stays while the pane agrees with its direction.
void PrintAppWindow::OrientationChosen() {
  // Ignored while syncing or with no panel.
  if (syncing_ || !panel_) return;
  PPDXControl* control = ModelControl(panel_.get(), "*VX_PAPER_ORIENTATION");
  if (control == nullptr) return;
  const std::string wanted = IsLandscape(hostOrientation()) ? "Landscape" : "Portrait";
  // A model that already agrees is left alone: moving from Landscape to Reverse Landscape keeps
  // "Landscape", and the reverse choice stands.
  if (control->CopyCurrentControlValueString().value_or("") == wanted) return;
  ScopedCurrentHost installed(*host_);
  control->SetCurrentControlWithCFString(wanted);
  syncing_ = true;
  // syncing_ makes PaperChosen, CopiesChosen and PaneDrawn ignore anything the redraw emits.
  panel_->updateUI();
  syncing_ = false;
}

void PrintAppWindow::PaperChosen() {
  if (syncing_ || !panel_ || paper_->currentIndex() < 0) return;
  PPDXPopupControl* sizes = FindModelPopup(panel_->getPPDPtr(), "*PageSize");
  // The popup is 1-based: paper index 2 matches value 3, and then nothing is set.
  if (sizes == nullptr || sizes->GetValue() == paper_->currentIndex() + 1) return;
  ScopedCurrentHost installed(*host_);
  sizes->SetValue(paper_->currentIndex() + 1);
  syncing_ = true;
  panel_->updateUI();
  syncing_ = false;
}

void PrintAppWindow::CopiesChosen() {
  if (syncing_ || !panel_) return;
  PPDXControl* control = ModelControl(panel_.get(), "*VXCopies");
  const std::string wanted = std::to_string(copies_->value());
  // A missing control or an equal value needs no model change.
  if (control == nullptr || control->CopyCurrentControlValueString().value_or("") == wanted) return;
  ScopedCurrentHost installed(*host_);
  control->SetCurrentControlWithCFString(wanted);
  syncing_ = true;
  panel_->updateUI();
  syncing_ = false;
}

// The pane changed the model: the app's orientation, paper and copies follow.
void PrintAppWindow::PaneDrawn() {
  if (syncing_ || !panel_) return;
  syncing_ = true;
  if (PPDXControl* control = ModelControl(panel_.get(), "*VX_PAPER_ORIENTATION")) {
    const std::optional<std::string> value = control->CopyCurrentControlValueString();
    // Only a change of direction moves the box: "Landscape" keeps Reverse Landscape, while
    // "Portrait" forces index 0 and "Landscape" forces index 1 only from a portrait choice.
    if (value == "Landscape" && !IsLandscape(hostOrientation()))
      orientation_->setCurrentIndex(1);
    else if (value == "Portrait" && IsLandscape(hostOrientation()))
      orientation_->setCurrentIndex(0);
  }
  // The model's paper is taken only when its index exists in the list.
  if (PPDXPopupControl* sizes = FindModelPopup(panel_->getPPDPtr(), "*PageSize"))
    if (sizes->GetValue() - 1 != paper_->currentIndex() && sizes->GetValue() - 1 < paper_->count())
      paper_->setCurrentIndex(sizes->GetValue() - 1);
  if (PPDXControl* control = ModelControl(panel_.get(), "*VXCopies")) {
    // A missing or non-numeric value reads as 0, below the spin box minimum, so it is ignored.
    const int copies = std::atoi(control->CopyCurrentControlValueString().value_or("0").c_str());
    if (copies >= copies_->minimum() && copies <= copies_->maximum() && copies != copies_->value())
      copies_->setValue(copies);
  }
  syncing_ = false;
}

void PrintAppWindow::Alert(const QString& text) {
  status_->setText(text);
  QMessageBox* box =
      ShowSheet({Text("PRINT_FAILED_TITLE", "The document did not print"), text, Text("OK", "OK"), QString()}, this);
  emit alertShown(box);
}

bool PrintAppWindow::Print() {
  // A print in progress refuses another.
  if (busy()) return false;
  const int index = queue_->currentIndex();
  if (index < 0 || index >= static_cast<int>(queues_.size())) return false;
  const std::string queue = queues_[index].name;
  // A queue that would hold the job is told before anything is sent.
  if (const std::string problem = QueueProblem(queue, services_.queueState(queue)); !problem.empty()) {
    // Nothing is sent; printFinished reports job 0 as not completed.
    Alert(Text("PRINT_QUEUE_PROBLEM", "Nothing was printed: %1.").arg(Q(problem)));
    emit printFinished(0, false, status_->text());
    return false;
  }
  const int orientation = hostOrientation();
  const std::string media = paper_->currentData().toString().toStdString();
  JobOptions options;
  if (panel_) {
    ScopedCurrentHost installed(*host_);
    // The window's values override the model right before saving: the host first, then the paper
    // popup and the copies control.
    ApplyDialogValues(*host_, copies_->value(), orientation, media);
    if (PPDXPopupControl* sizes = FindModelPopup(panel_->getPPDPtr(), "*PageSize"))
      if (paper_->currentIndex() >= 0) sizes->SetValue(paper_->currentIndex() + 1);
    if (PPDXControl* copies = ModelControl(panel_.get(), "*VXCopies"))
      copies->SetCurrentControlWithCFString(std::to_string(copies_->value()));
    panel_->saveValuesAndReturnError();
    // Print stays disabled while shouldPrint runs the panel's print step.
    print_->setEnabled(false);
    const bool go = panel_->shouldPrint();
    print_->setEnabled(true);
    if (!go) {
      // A ticket that did not reach the queue was told in the panel's alert.
      status_->setText(panel_->printError().empty() ? Text("PRINT_CANCELLED", "Printing cancelled.")
                                                    : Q(panel_->printError()));
      emit printFinished(0, false, status_->text());
      return false;
    }
    // Remembered so JobEnded can discard the ticket if no job is created.
    ticket_id_ = DeliveredTicketId(host_->GetPrintSettings());
    options = PrintJobOptions(host_->GetPrintSettings(), copies_->value(),
                              SpoolerOrientation(orientation, ModelControl(panel_.get(), "*VX_PAPER_ORIENTATION")),
                              media);
    // The CUPS host's settings are saved after the options are read from them.
    if (auto* cups = dynamic_cast<CupsHost*>(host_.get())) cups->settings().Save();
  } else {
    ticket_id_.clear();
    // Without a panel there are no print settings and the orientation goes unchanged.
    options = PrintJobOptions(nullptr, copies_->value(), orientation, media);
    // A queue that is not ours: a plain job with the PPD options the user
    // changed, which the queue's own filters apply.
    if (cups_options_)
      for (auto& option : cups_options_->changedOptions()) options.push_back(std::move(option));
  }

  // Submitting and waiting run on a worker thread; the window stays alive.
  const std::string file = file_.toStdString();
  const std::string title = QFileInfo(file_).fileName().toStdString();
  cancel_requested_ = false;
  print_->setEnabled(false);
  queue_->setEnabled(false);
  cancel_->show();
  status_->setText(Text("PRINT_SENDING", "Sending the document to %1...").arg(Q(queue)));
  // The worker gets copies of everything it needs, services included, and never reads widgets; its
  // results return through queued invokeMethod calls that run on the window's thread.
  worker_ = std::thread([this, queue, file, title, options, services = services_] {
    const SubmittedJob job = services.submit(queue, file, title, options);
    if (!job.ok()) {
      const QString text = Text("PRINT_FAILED", "The printer did not take the job: %1").arg(Q(job.error));
      // Job 0 tells JobEnded that no job exists, so the delivered ticket is discarded.
      QMetaObject::invokeMethod(this, [this, text] { JobEnded(0, false, text, true); }, Qt::QueuedConnection);
      return;
    }
    QMetaObject::invokeMethod(this, [this, id = job.job_id] { JobSubmitted(id); }, Qt::QueuedConnection);
    // The wait ends at the ten-minute deadline or when it sees cancel_requested_ set.
    const JobWait wait = services.wait(job.job_id, std::chrono::steady_clock::now() + kJobDeadline, &cancel_requested_);
    QString text;
    bool completed = false;
    bool alert = true;
    switch (wait.outcome) {
      case JobWaitOutcome::kEnded: {
        completed = wait.end.Completed();
        alert = !completed;
        // A job its filter stopped (its ticket missing or damaged) would
        // only wait for an administrator: it is ended here.
        const bool stopped = wait.end.state == 6;
        if (stopped) services.cancelJob(queue, job.job_id);
        text = completed ? Text("PRINT_DONE", "Job %1 printed.").arg(job.job_id)
                         : Text("PRINT_JOB_FAILED", "Job %1 on %2 did not print: it was %3%4")
                               .arg(job.job_id)
                               .arg(Q(queue))
                               .arg(stopped ? Text("PRINT_STOPPED_CANCELLED", "stopped and cancelled")
                                            : QString::fromUtf8(JobStateName(wait.end.state)))
                               .arg(wait.end.message.empty() ? QString(".") : ": " + Q(wait.end.message));
        break;
      }
      case JobWaitOutcome::kCancelled: {
        // A refused cancel is alerted, since the job stays queued.
        const bool cancelled = services.cancelJob(queue, job.job_id);
        alert = !cancelled;
        text = cancelled ? Text("PRINT_JOB_CANCELLED", "Job %1 cancelled.").arg(job.job_id)
                         : Text("PRINT_CANCEL_REFUSED", "Job %1 could not be cancelled; it stays in the queue.")
                               .arg(job.job_id);
        break;
      }
      case JobWaitOutcome::kQueueStopped:
        // alert stays true, so a held job is reported in a sheet.
        text = Text("PRINT_JOB_HELD", "Job %1 waits in the queue: %2.").arg(job.job_id).arg(Q(wait.queue_stopped));
        break;
      case JobWaitOutcome::kTimedOut:
        // Reports the state the job had when the deadline passed, again with an alert.
        text = Text("PRINT_JOB_LATE", "Job %1 did not end in time (it was %2).")
                   .arg(job.job_id)
                   .arg(QString::fromUtf8(JobStateName(wait.end.state)));
        break;
    }
    QMetaObject::invokeMethod(
        this, [this, id = job.job_id, completed, text, alert] { JobEnded(id, completed, text, alert); },
        Qt::QueuedConnection);
  });
  return true;
}

void PrintAppWindow::CancelPrint() {
  if (!busy()) return;
  // Only sets the flag; the worker's wait sees it, returns kCancelled, and the worker then cancels
  // the job.
  cancel_requested_ = true;
  cancel_->setEnabled(false);
}

void PrintAppWindow::JobSubmitted(int job_id) {
  status_->setText(Text("PRINT_WAITING", "Sent to the printer as job %1; waiting for it to print...").arg(job_id));
}

void PrintAppWindow::JobEnded(int job_id, bool completed, const QString& message, bool alert) {
  // The worker posts this call as its last act, so the join returns promptly.
  if (worker_.joinable()) worker_.join();
  // The ticket written for a job that was never created would not be used.
  if (job_id == 0 && !ticket_id_.empty() && host_) {
    ScopedCurrentHost installed(*host_);
    DiscardDeliveredTicket(host_->GetPrinter(), ticket_id_);
  }
  ticket_id_.clear();
  queue_->setEnabled(true);
  cancel_->hide();
  cancel_->setEnabled(true);
  // Print becomes available again only when there is a file.
  print_->setEnabled(!file_.isEmpty());
  if (alert)
    Alert(message);
  else
    status_->setText(message);
  emit printFinished(job_id, completed, message);
}

}  // namespace orlix::ui
