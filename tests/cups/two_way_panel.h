// A print dialog's panel for the sandbox's queue with two-way on at a given
// address, as the cups tests that fetch server data open it.
#pragma once

#include <memory>
#include <string>

#include "host/cups/cups_host.h"
#include "panel/orlix_features_pde.h"
#include "panel/panel_view.h"
#include "panel/pde_data.h"
#include "panel/scripted_panel_view.h"

namespace orlix::cups_test {

inline std::unique_ptr<OrlixFeaturesPDE> OpenWithTwoWay(CupsHost& host, ScriptedPanelView& view,
                                                        const std::string& address) {
  std::unique_ptr<OrlixFeaturesPDE> panel = OrlixFeaturesPDE::initWithCallback(&host, &view);
  if (panel) {
    panel->GetPDEDataPtr()->SetTandemPrinterAddress(address, true);
    view.SetFieldText(PanelField::kPrinterAddress, address);
  }
  return panel;
}

}  // namespace orlix::cups_test
