// What a person waits for in the print dialog, offscreen against a running
// CUPS sandbox (scripts/bench-cups starts it and sets QT_QPA_PLATFORM):
//   dialog   a QPrintDialog for the queue, from its construction until it is
//            drawn, beside the same dialog with the panel attached, from the
//            dialog's construction until the quick-access pane is drawn
//   full     "Full Properties..." clicked until the JP module's window is
//            drawn: the first click of the process (the module is loaded
//            then) and the clicks after it
// Runs alternate between the two dialogs so that load coming and going on a
// shared machine falls on both. Prints medians and the difference.
// usage: dialog_timings QUEUE [RUNS]
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "panel/pde_bundle.h"
#include "serverdata/jp_module_loader.h"
#include "ui/orlix_print_dialog.h"
#include "ui/qt_panel_view.h"
#include "ui/quick_access_pane.h"

namespace {

// Notes the first paint of a chosen widget, or of any widget inside a
// window with a chosen object name, anywhere in the application.
class PaintWatch : public QObject {
 public:
  void Watch(const QWidget* widget) {
    widget_ = widget;
    window_name_.clear();
    painted_ = false;
  }
  void WatchWindow(const QString& name) {
    widget_ = nullptr;
    window_name_ = name;
    painted_ = false;
  }
  bool painted() const { return painted_; }
  QWidget* window() const { return window_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted_ && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w == widget_ || (!window_name_.isEmpty() && w->window()->objectName() == window_name_)) {
        painted_ = true;
        window_ = w->window();
      }
    }
    return false;
  }

 private:
  const QWidget* widget_ = nullptr;
  QString window_name_;
  bool painted_ = false;
  QWidget* window_ = nullptr;
};

PaintWatch* g_watch = nullptr;

// The offscreen platform's notice about window size hints, once per window,
// would bury the table.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.contains("propagateSizeHints")) return;
  if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Runs the event loop until the watched paint happened (at most 20 s).
bool WaitForPaint() {
  QElapsedTimer limit;
  limit.start();
  while (!g_watch->painted()) {
    if (limit.elapsed() > 20000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void Report(const char* name, const std::vector<double>& v) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  std::printf("%-40s median %7.1f ms  min %7.1f  max %7.1f  (n=%zu)\n", name, Median(v), s.front(), s.back(),
              s.size());
}

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// The plain dialog, construction to drawn; -1 when it was not drawn.
double PlainDialog(QPrinter* printer) {
  QElapsedTimer t;
  t.start();
  QPrintDialog dialog(printer);
  g_watch->Watch(&dialog);
  dialog.show();
  if (!WaitForPaint()) return -1;
  const double ms = Ms(t);
  dialog.hide();
  return ms;
}

struct PanelRun {
  double attach = -1;             // construction to the panel attached
  double dialog = -1;             // construction to the pane drawn
  std::vector<double> full;       // each click to the module's window drawn
};

// Clicks "Full Properties..." and closes the module's window once drawn;
// the time from the click to the drawing, or -1.
double FullProperties(orlix::ui::PrintDialogPanel* attached) {
  QPushButton* button = attached->view()->fullPropertiesButton();
  g_watch->WatchWindow("jobPropertiesWindow");
  double ms = -1;
  QElapsedTimer t;
  // The window runs modally inside the click: it is answered from a timer.
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!g_watch->painted()) {
      if (t.elapsed() > 20000) {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      }
      return;
    }
    if (ms < 0) ms = Ms(t);
    QWidget* window = g_watch->window();
    if (auto* cancel = window->findChild<QPushButton*>("cancel")) {
      poll.stop();
      cancel->click();
    }
  });
  poll.start();
  t.start();
  button->click();
  poll.stop();
  return ms;
}

PanelRun PanelDialog(QPrinter* printer, int full_clicks) {
  PanelRun run;
  QElapsedTimer t;
  t.start();
  QPrintDialog dialog(printer);
  orlix::ui::PrintDialogPanel* attached = orlix::ui::PrintDialogPanel::Attach(&dialog);
  if (attached == nullptr) return run;
  run.attach = Ms(t);
  g_watch->Watch(attached->view()->pane());
  dialog.show();
  if (!WaitForPaint()) return run;
  run.dialog = Ms(t);
  for (int i = 0; i < full_clicks; ++i) run.full.push_back(FullProperties(attached));
  dialog.reject();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietMessages);
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: dialog_timings QUEUE [RUNS]\n");
    return 2;
  }
  const QString queue = QString::fromLocal8Bit(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  orlix::SetPDEBundlePath(ORLIX_SOURCE_BUNDLE);
  orlix::SetJPModulePath(ORLIX_JP_MODULE);
  PaintWatch watch;
  g_watch = &watch;
  app.installEventFilter(&watch);

  QPrinter printer;
  printer.setPrinterName(queue);
  if (printer.printerName() != queue) {
    std::fprintf(stderr, "dialog_timings: Qt does not see the queue %s (CUPS_SERVER?)\n", argv[1]);
    return 1;
  }
  // One of each first: what loads once per process (plugins, fonts, the
  // model's first parse) is not what the rows compare. The panel's first
  // run gives the first "Full Properties..." of the process.
  if (PlainDialog(&printer) < 0) return 1;
  const PanelRun first = PanelDialog(&printer, 3);
  if (first.dialog < 0 || first.full.size() != 3 || first.full[0] < 0) {
    std::fprintf(stderr, "dialog_timings: the panel or its full properties did not show\n");
    return 1;
  }

  std::vector<double> plain, ours, attach, full_again(first.full.begin() + 1, first.full.end());
  for (int i = 0; i < runs; ++i) {
    // Alternate which one goes first.
    for (int k = 0; k < 2; ++k) {
      if ((i + k) % 2 == 0) {
        const double ms = PlainDialog(&printer);
        if (ms < 0) return 1;
        plain.push_back(ms);
      } else {
        const PanelRun run = PanelDialog(&printer, 1);
        if (run.dialog < 0 || run.full.empty() || run.full[0] < 0) return 1;
        ours.push_back(run.dialog);
        attach.push_back(run.attach);
        full_again.push_back(run.full[0]);
      }
    }
  }
  Report("print dialog (no tab), drawn", plain);
  Report("print dialog with the panel, pane drawn", ours);
  Report("  of which: panel created and attached", attach);
  std::printf("the panel adds %.1f ms to the dialog's opening (goal: at most 50 ms)\n", Median(ours) - Median(plain));
  std::printf("%-40s %7.1f ms (the module is loaded then)\n", "full properties, first click", first.full[0]);
  Report("full properties, later clicks", full_again);
  return 0;
}
