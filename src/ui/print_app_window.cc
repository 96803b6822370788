#include "ui/print_app_window.h"

#include <cups/cups.h>
#include <stdlib.h>

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <filesystem>

#include "jobticket/model_lookup.h"
#include "host/host.h"
#include "panel/orlix_features_pde.h"
#include "panel/pde_bundle.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "util/user_notice.h"
#include "ui/alerts.h"
#include "ui/qt_panel_view.h"
#include "ui/ui_text.h"

namespace orlix::ui {

namespace {

std::unique_ptr<Host> CupsHostFor(QueueInfo queue, const std::string& privateFolder) {
  return MakeCupsQueueHost(queue.name, privateFolder);
}

int CupsSubmit(const std::string& queue, const std::string& file, const std::string& title,
               const JobOptions& options) {
  cups_option_t* cups = nullptr;
  int count = 0;
  for (const auto& [key, value] : options) count = cupsAddOption(key.c_str(), value.c_str(), count, &cups);
  int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), file.c_str(), title.c_str(), count, cups);
  cupsFreeOptions(count, cups);
  return job;
}

}  // namespace

PrintAppWindow::PrintAppWindow(const QString& file, Services services, QWidget* parent)
    : QWidget(parent), file_(file), services_(std::move(services)) {
  if (!services_.queues) services_.queues = ListCupsQueues;
  if (!services_.host) services_.host = CupsHostFor;
  if (!services_.submit) services_.submit = CupsSubmit;
  notices_ = ShowNoticesOn(this);
  std::string why;
  folder_ = OwnedPrivateFolder::Make("orlixpde-print-", &why);
  if (folder_.path().empty()) NoticeUser(why);

  setObjectName("orlixpdePrint");
  setWindowTitle(Text("PRINT_TITLE", "Print"));
  queue_ = new QComboBox(this);
  queue_->setObjectName("queueBox");
  file_label_ = new QLabel(file.isEmpty() ? Text("NO_FILE", "(no file: the panel only)")
                                          : QFileInfo(file).fileName(), this);
  copies_ = new QSpinBox(this);
  copies_->setObjectName("copiesBox");
  copies_->setRange(1, 9999);
  orientation_ = new QComboBox(this);
  orientation_->setObjectName("orientationBox");
  orientation_->addItem(Text("PORTRAIT", "Portrait"), 1);
  orientation_->addItem(Text("LANDSCAPE", "Landscape"), 2);
  orientation_->addItem(Text("REVERSE_LANDSCAPE", "Reverse Landscape"), 3);
  orientation_->addItem(Text("REVERSE_PORTRAIT", "Reverse Portrait"), 4);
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
  no_panel_->setMinimumSize(QtPanelView::kPanelWidth, 80);
  panel_area_->addWidget(no_panel_);

  status_ = new QLabel(this);
  status_->setObjectName("statusLabel");
  print_ = new QPushButton(Text("PRINT", "P&rint"), this);
  print_->setObjectName("printButton");
  print_->setDefault(true);
  print_->setEnabled(!file.isEmpty());
  close_ = new QPushButton(Text("CLOSE", "C&lose"), this);
  close_->setObjectName("closeButton");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(status_, 1);
  buttons->addWidget(close_);
  buttons->addWidget(print_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(panel_area_);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(print_, &QPushButton::clicked, this, [this] { Print(); });
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  connect(queue_, &QComboBox::currentIndexChanged, this, &PrintAppWindow::QueueChosen);

  queues_ = services_.queues();
  for (const QueueInfo& q : queues_)
    queue_->addItem(q.makeAndModel.empty() ? Q(q.name) : Q(q.name + "  (" + q.makeAndModel + ")"));
  if (queues_.empty()) {
    status_->setText(Text("NO_QUEUES", "No printers are set up."));
    print_->setEnabled(false);
  }
  setTabOrder(queue_, copies_);
  setTabOrder(copies_, orientation_);
  setTabOrder(orientation_, paper_);
}

PrintAppWindow::~PrintAppWindow() {
  ClosePanel();
}

void PrintAppWindow::ClosePanel() {
  if (panel_) {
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
}

void PrintAppWindow::QueueChosen(int index) {
  ClosePanel();
  paper_->clear();
  no_panel_->show();
  if (index < 0 || index >= static_cast<int>(queues_.size()) || folder_.path().empty()) return;
  host_ = services_.host(queues_[index], folder_.path());
  if (!host_) return;
  ScopedCurrentHost installed(*host_);
  view_ = new QtPanelView(this);
  if (auto bundle = PDEBundle::Open(PDEBundlePath()))
    view_->setResourceFolder(QString::fromStdString(bundle->ResourcesPath()));
  panel_ = OrlixFeaturesPDE::initWithCallback(host_.get(), view_);
  if (!panel_) {
    delete view_;
    view_ = nullptr;
    return;
  }
  panel_->willShow();
  no_panel_->hide();
  panel_area_->addWidget(view_);
  // The papers of the queue, the model's current one chosen.
  if (PPDXPopupControl* sizes = FindModelPopup(panel_->getPPDPtr(), "*PageSize")) {
    for (const auto& item : sizes->Items())
      paper_->addItem(Q(item->title()), Q(std::string(item->keyword())));
    paper_->setCurrentIndex(sizes->GetValue() - 1);
  }
}

int PrintAppWindow::Print() {
  int index = queue_->currentIndex();
  if (index < 0 || index >= static_cast<int>(queues_.size())) return 0;
  int orientation = orientation_->currentData().toInt();
  std::string media = paper_->currentData().toString().toStdString();
  KAVPPD* model = nullptr;
  if (panel_) {
    ScopedCurrentHost installed(*host_);
    ApplyDialogValues(*host_, copies_->value(), orientation, media);
    if (PPDXPopupControl* sizes = FindModelPopup(panel_->getPPDPtr(), "*PageSize"))
      if (paper_->currentIndex() >= 0) sizes->SetValue(paper_->currentIndex() + 1);
    panel_->saveValuesAndReturnError();
    if (!panel_->shouldPrint()) {
      status_->setText(Text("PRINT_CANCELLED", "Printing cancelled."));
      return 0;
    }
    model = panel_->getPPDPtr();
  }
  JobOptions options = PanelJobOptions(model, copies_->value(), orientation, media);
  std::string title = QFileInfo(file_).fileName().toStdString();
  int job = services_.submit(queues_[index].name, file_.toStdString(), title, options);
  if (job > 0)
    status_->setText(Text("PRINT_SENT", "Sent to the printer as job %1.").arg(job));
  else
    status_->setText(Text("PRINT_FAILED", "The printer did not take the job: %1")
                         .arg(QString::fromUtf8(cupsLastErrorString())));
  return job;
}

}  // namespace orlix::ui
