// The widget tests' fixture for the whole panel: the shared print dialog in
// memory (support/panel_environment.h) shown through the Qt view.
#pragma once

#include <stdlib.h>

#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "host/memory_host.h"
#include "support/panel_environment.h"
#include "panel/orlix_features_pde.h"
#include "panel/panel_state.h"
#include "panel/pde_bundle.h"
#include "panel/pde_data_store.h"
#include "panel/plist_parser.h"
#include "panel/printer_address_book.h"
#include "panel/ui_panel.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/model_options.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/ppd_stream.h"
#include "ui/qt_panel_view.h"
#include "ui/quick_access_pane.h"
#include "support/source_bundle.h"

namespace orlix::uitest {

class PanelFixture : public testsupport::PanelEnvironment {
 public:
  // The queue's PPD is a copy of `ppd` (the sample queue's by default).
  explicit PanelFixture(const std::string& ppd = ORLIX_SAMPLES_DIR "/orlix-x7500.ppd")
      : PanelEnvironment(ppd, "orlix-ui-") {
    view_.setResourceFolder(QString::fromStdString(PDEBundle::Open(SourceBundlePath())->ResourcesPath()));
  }
  ~PanelFixture() { panel_.reset(); }

  OrlixFeaturesPDE* Open() {
    panel_ = OrlixFeaturesPDE::initWithCallback(&host_, &view_);
    return panel_.get();
  }
  PPDXControl* Control(const char* keyword) {
    return panel_->getPPDPtr()->GetControls()->Find(keyword, nullptr, true);
  }
  // The pane's control of the shortcut with `keyword`, or null.
  QWidget* Shortcut(const char* keyword) {
    const auto& shortcuts = panel_->GetUI_PanelPtr()->Tree().shortcuts;
    for (std::size_t i = 0; i < shortcuts.size(); ++i)
      if (shortcuts[i].keyword == keyword) return view_.pane()->controlWithTag(static_cast<int>(i));
    return nullptr;
  }
  std::string Value(const char* keyword) {
    PPDXControl* c = Control(keyword);
    return c ? c->CopyCurrentControlValueString().value_or("") : "<none>";
  }

  ui::QtPanelView view_;
  std::unique_ptr<OrlixFeaturesPDE> panel_;
};

// Runs `step` once, as soon as `view` starts a modal run for `window`.
inline void OnModal(ui::QtPanelView* view, PanelWindow window, std::function<void()> step) {
  auto* connection = new QMetaObject::Connection;
  *connection = QObject::connect(view, &ui::QtPanelView::modalRunStarted, view, [=](PanelWindow w) {
    if (w != window) return;
    QObject::disconnect(*connection);
    delete connection;
    QTimer::singleShot(0, view, step);
  });
}

}  // namespace orlix::uitest
