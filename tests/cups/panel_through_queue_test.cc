// The panel through the real print system: the full properties with two-way
// on (the queue's command processor fetches the print server's data for the
// panel, the driver's JP module (scripted) changes a setting, and the change
// reaches the next print), an unreachable print server, and two dialogs one
// after the other.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cups_sandbox_env.h"
#include "host/cups/cups_host.h"
#include "panel/orlix_features_pde.h"
#include "panel/print_path.h"
#include "panel/panel_state.h"
#include "panel/pde_bundle.h"
#include "panel/pde_data.h"
#include "panel/scripted_panel_view.h"
#include "panel/ui_panel.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "serverdata/jp_conversation.h"
#include "serverdata/jp_module_loader.h"
#include "support/source_bundle.h"
#include "two_way_panel.h"

namespace orlix::cups_test {
namespace {

namespace fs = std::filesystem;

const std::string kOrlixpde = ORLIX_BUILD_DIR "/tools/orlixpde";
const std::string kSamples = ORLIX_SAMPLES_DIR;

class PanelThroughQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SandboxRunning()) GTEST_SKIP() << "the CUPS sandbox does not run here";
    if (!fs::exists(ORLIX_JP_MODULE)) GTEST_SKIP() << "the driver's JP module is not built";
    char pattern[] = "/tmp/orlix-twoway-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The stored print settings of these dialogs stay in a folder of the test.
    saved_config_ = ::getenv("XDG_CONFIG_HOME") ? ::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    ResetPanelState();
    SetPDEBundlePath(SourceBundlePath());
    SetJPModulePath(ORLIX_JP_MODULE);
  }
  void TearDown() override {
    if (dir_.empty()) return;
    if (restore_queue_) RestoreQueuePreferences();
    UnloadJPModule();
    SetJPModulePath("");
    ::unsetenv("ORLIX_JP_SCRIPT");
    ResetPanelState();
    if (saved_config_.empty()) ::unsetenv("XDG_CONFIG_HOME");
    else ::setenv("XDG_CONFIG_HOME", saved_config_.c_str(), 1);
    fs::remove_all(dir_);
  }

  // Gives the queue's driver preferences the PPD's own shortcuts and the
  // watermarks noted in queue_watermarks_ again, for the tests that follow.
  void RestoreQueuePreferences() {
    ::unsetenv("ORLIX_JP_SCRIPT");
    CupsHost host(kQueue);
    ScopedCurrentHost installed(host);
    ScriptedPanelView view;
    std::unique_ptr<OrlixFeaturesPDE> panel = OrlixFeaturesPDE::initWithCallback(&host, &view);
    if (!panel) return;
    WatermarkList& marks = panel->GetPDEDataPtr()->watermarks();
    marks.Clear();
    for (const std::string& text : queue_watermarks_) marks.Add(text.c_str());
    panel->GetPDEDataPtr()->SaveWatermarksToPreferences();
    // An empty choice stores the PPD's own shortcuts, and saves.
    view.Script(PanelWindow::kCustomizationDialog, [](ScriptedPanelView&, PanelEvents& e) { e.OnCustomizationOK({}); });
    view.events()->OnCustomizeQuickAccessClicked();
  }

  // The JP module's answers for the next full properties.
  void Script(const std::string& text) {
    const std::string path = dir_ + "/script.txt";
    std::ofstream(path) << text;
    ::setenv("ORLIX_JP_SCRIPT", path.c_str(), 1);
  }

  std::string dir_;
  std::string saved_config_;
  bool restore_queue_ = false;
  std::vector<std::string> queue_watermarks_;  // the queue's before the test
};

TEST_F(PanelThroughQueueTest, FullPropertiesChangeTheNextPrint) {
  std::string out;
  Script("set VXDuplex=DuplexTumble\nresult 0\n");
  {
    CupsHost host(kQueue);
    ScopedCurrentHost installed(host);
    ScriptedPanelView view;
    std::unique_ptr<OrlixFeaturesPDE> panel = OpenWithTwoWay(host, view, ServerAddress());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(PanelState().sessionQueueName, kQueue);
    // The panel itself asks the queue for the server's data.
    const auto opened = fs::file_time_type::clock::now() - std::chrono::seconds(1);
    panel->launchFullProperties();
    EXPECT_TRUE(view.AlertTitleKeys().empty());
    EXPECT_NE(panel->getBidiDataCopy(), "");
    std::error_code error;
    EXPECT_GE(fs::last_write_time(PanelState().bididataFilePath, error), opened) << PanelState().bididataFilePath;
    PPDXControl* duplex = panel->getPPDPtr()->GetControls()->Find("*VXDuplex", nullptr, true);
    ASSERT_NE(duplex, nullptr);
    EXPECT_EQ(duplex->CopyCurrentControlValueString().value_or(""), "DuplexTumble");
    panel->saveValuesAndReturnError();
    ASSERT_TRUE(panel->shouldPrint());
    // No job follows here: its ticket is given back, as a host whose job
    // could not be made does.
    DiscardDeliveredTicket(&host.printer(), DeliveredTicketId(&host.settings()));
    panel->printWindowWillClose(true);
    panel.reset();
    host.settings().Save();
  }

  // The next dialog sets nothing: what the full properties chose is printed.
  const std::vector<std::string> before = ServerDocuments();
  ASSERT_EQ(RunProgram({kOrlixpde, "print", "-d", kQueue, "--keys", kSamples + "/demo-keys.conf",
                        kSamples + "/one-page.ps"},
                       &out),
            0)
      << out;
  const std::string received = WaitForNewDocument(before).value_or("");
  EXPECT_NE(received.find("%%BeginFeature: *VXDuplex DuplexTumble"), std::string::npos) << received.substr(0, 2000);
}

// The print server cannot be reached: the queue's command processor writes
// the connection-error file, the panel shows the two-way error alert, and
// Continue opens the window without two-way and leaves two-way off.
TEST_F(PanelThroughQueueTest, UnreachableAddressOffersToGoOnWithoutTwoWay) {
  // The processor's answer ends the wait; the bound only keeps a broken
  // queue from stalling the test.
  PanelWaitBounds waits = ShortPanelWaits();
  waits.connectionErrorStepMs = 50;
  waits.connectionErrorLimitMs = 20000;
  ScopedPanelWaits shortened(waits);
  Script("set VXDuplex=DuplexTumble\nresult 0\n");
  CupsHost host(kQueue);
  ScopedCurrentHost installed(host);
  ScriptedPanelView view;
  // Nothing listens on port 1.
  std::unique_ptr<OrlixFeaturesPDE> panel = OpenWithTwoWay(host, view, "127.0.0.1:1");
  ASSERT_NE(panel, nullptr);
  view.QueueAlertAnswer(0);  // Continue
  const auto start = std::chrono::steady_clock::now();
  panel->launchFullProperties();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  EXPECT_EQ(view.AlertTitleKeys(), (std::vector<std::string>{"BIDI_SPOOLER_DELAY_S"}));
  EXPECT_FALSE(panel->GetPDEDataPtr()->isBIDIEnabled());
  EXPECT_EQ(panel->printerInBusyState_ContinueBiDiOFF(), 1);
  // The window opened without two-way and its change was applied.
  PPDXControl* duplex = panel->getPPDPtr()->GetControls()->Find("*VXDuplex", nullptr, true);
  ASSERT_NE(duplex, nullptr);
  EXPECT_EQ(duplex->CopyCurrentControlValueString().value_or(""), "DuplexTumble");
  panel->printWindowWillClose(false);
}

// Two dialogs one after the other through the print system: the settings,
// the watermarks and the shortcuts the first stores come back in the second
// (the print settings kept for the queue, the queue's driver preferences).
TEST_F(PanelThroughQueueTest, SettingsWatermarksAndShortcutsComeBackInTheNextDialog) {
  const std::string rush = "0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,RUSH";
  // The full properties (two-way off) add a sixth watermark and choose it.
  Script("watermark " + rush + "\nset VX_WATERMARK=6\nset VXDuplex=DuplexTumble\nresult 0\n");
  {
    CupsHost host(kQueue);
    ScopedCurrentHost installed(host);
    ScriptedPanelView view;
    std::unique_ptr<OrlixFeaturesPDE> panel = OrlixFeaturesPDE::initWithCallback(&host, &view);
    ASSERT_NE(panel, nullptr);
    panel->GetPDEDataPtr()->SetTandemPrinterAddress("", false);
    for (std::size_t i = 0; i < panel->GetPDEDataPtr()->watermarks().count(); ++i)
      queue_watermarks_.push_back(panel->GetPDEDataPtr()->watermarks().At(i)->description());
    restore_queue_ = true;
    view.Script(PanelWindow::kCustomizationDialog,
                [](ScriptedPanelView&, PanelEvents& e) { e.OnCustomizationOK({"*MediaType", "*VXStaple"}); });
    view.events()->OnCustomizeQuickAccessClicked();
    // The watermarks the window returns reach the queue with the save.
    panel->launchFullProperties();
    ASSERT_EQ(panel->GetPDEDataPtr()->watermarks().count(), queue_watermarks_.size() + 1);
    EXPECT_EQ(panel->GetPDEDataPtr()->watermarks().selected(), 5);
    panel->saveValuesAndReturnError();
    panel->printWindowWillClose(false);
  }
  ::unsetenv("ORLIX_JP_SCRIPT");

  CupsHost host(kQueue);
  ScopedCurrentHost installed(host);
  ScriptedPanelView view;
  std::unique_ptr<OrlixFeaturesPDE> panel = OrlixFeaturesPDE::initWithCallback(&host, &view);
  ASSERT_NE(panel, nullptr);
  PPDXControl* duplex = panel->getPPDPtr()->GetControls()->Find("*VXDuplex", nullptr, true);
  ASSERT_NE(duplex, nullptr);
  EXPECT_EQ(duplex->CopyCurrentControlValueString().value_or(""), "DuplexTumble");
  WatermarkList& marks = panel->GetPDEDataPtr()->watermarks();
  ASSERT_EQ(marks.count(), queue_watermarks_.size() + 1);
  EXPECT_EQ(marks.selected(), 5);
  EXPECT_NE(std::string(marks.At(marks.count() - 1)->description()).find("RUSH"), std::string::npos);
  std::vector<std::string> shortcuts;
  for (const auto& s : panel->GetUI_PanelPtr()->Tree().shortcuts) shortcuts.push_back(s.keyword);
  EXPECT_EQ(shortcuts, (std::vector<std::string>{"*MediaType", "*VXStaple"}));
  // The pane the second dialog draws shows them.
  ASSERT_EQ(view.pane().controls.size(), 2u);
  EXPECT_EQ(view.pane().controls[0].keyword, "*MediaType");
  panel->printWindowWillClose(false);
}

}  // namespace
}  // namespace orlix::cups_test
