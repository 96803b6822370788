// Every wait of the panel on the dialog's thread ends: with the
// timeout-override file present it is longer but still bounded, and the
// user can end each one from the view.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "panel/pde_data.h"
#include "panel_fixture.h"

namespace orlix::testing {
namespace {

// Ends the test program when `body` has not returned within `limit`: a wait
// that never ends would otherwise hang the run.
void EndsWithin(std::chrono::seconds limit, const char* what, const std::function<void()>& body) {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!done_cv.wait_for(lock, limit, [&] { return done; })) {
      std::fprintf(stderr, "FAILED: the wait '%s' did not end within %lld s\n", what,
                   static_cast<long long>(limit.count()));
      std::_Exit(1);
    }
  });
  body();
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  done_cv.notify_one();
  watchdog.join();
}

class WaitsTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    PluginFolderIsTestFolder();
    ASSERT_NE(Open(), nullptr);
    panel_->fillPDEInstallPath();
    panel_->fillBidiFilePaths();
    ASSERT_EQ(PanelState().bididataFilePath, dir_ + "/Orlix.bididata");
    WriteText(dir_ + "/kav_timeout_override.txt", "");
  }
  // Two-way on; the queue takes the request and never answers.
  void SilentQueueWithTwoWay() {
    TwoWayOn("10.9.9.9");
    RecordWindows();
  }
};

TEST_F(WaitsTest, WithTheOverrideFileEveryWaitEnds) {
  const int limit = PanelWaits().connectionErrorLimitMs / PanelWaits().connectionErrorStepMs;
  EndsWithin(std::chrono::seconds(20), "connection-error file", [&] {
    EXPECT_FALSE(panel_->WaitForFileToBeCreated("orlix", dir_ + "/never.txt"));
  });
  // Longer than without the override, and the user learns that nothing came.
  EXPECT_GT(view_.wait_questions(), limit + 1);
  EXPECT_EQ(view_.AlertTitleKeys(), (std::vector<std::string>{"BIDI_SPOOLER_DELAY_S"}));

  view_.ClearAlerts();
  SilentQueueWithTwoWay();
  view_.QueueAlertAnswer(1);  // Cancel in the two-way error alert
  EndsWithin(std::chrono::seconds(20), "the queue's answer", [&] { panel_->launchFullProperties(); });
  EXPECT_EQ(view_.AlertTitleKeys(), (std::vector<std::string>{"BIDI_SPOOLER_DELAY_S"}));
  EXPECT_TRUE(windows_.empty());

  EndsWithin(std::chrono::seconds(20), "bidi data file", [&] { EXPECT_FALSE(panel_->readBidiData()); });
  WriteText(PanelState().bididataFilePath, "VXTrayInfo0000: abc\n");
  WriteText(PanelState().bididataFileOPath, "");  // the marker stays
  EndsWithin(std::chrono::seconds(20), "bidi data marker", [&] { EXPECT_TRUE(panel_->readBidiData()); });
  host_.printer().SetState(kPrinterProcessing, "");
  EndsWithin(std::chrono::seconds(20), "busy printer", [&] { EXPECT_TRUE(panel_->isPrinterBusyWithPrinting()); });
  EXPECT_EQ(view_.wait_keys(), (std::vector<std::string>{"WAITING_FOR_SERVER", "WAITING_FOR_SERVER",
                                                          "WAITING_FOR_SERVER", "WAITING_FOR_SERVER",
                                                          "WAITING_FOR_PRINTER"}));
}

// Waits the user ends stop at once, without an alert, and nothing opens.
TEST_F(WaitsTest, TheUserCanEndEveryWait) {
  PanelWaitBounds endless = PanelWaits();
  endless.connectionErrorLimitMs = endless.connectionErrorOverrideLimitMs = 3600 * 1000;
  endless.bidiFileTests = endless.markerTests = endless.busyPolls = 1 << 30;
  ScopedPanelWaits waits(endless);
  view_.CancelWaitsAtQuestion(3);

  EndsWithin(std::chrono::seconds(20), "connection-error file", [&] {
    EXPECT_FALSE(panel_->WaitForFileToBeCreated("orlix", dir_ + "/never.txt"));
  });
  SilentQueueWithTwoWay();
  EndsWithin(std::chrono::seconds(20), "the queue's answer", [&] { panel_->launchFullProperties(); });
  EXPECT_TRUE(windows_.empty());
  EXPECT_TRUE(panel_->GetPDEDataPtr()->isBIDIEnabled());  // ending the wait is no answer to the alert
  EndsWithin(std::chrono::seconds(20), "bidi data file", [&] { EXPECT_FALSE(panel_->readBidiData()); });
  WriteText(PanelState().bididataFilePath, "VXTrayInfo0000: abc\n");
  WriteText(PanelState().bididataFileOPath, "");
  EndsWithin(std::chrono::seconds(20), "bidi data marker", [&] { EXPECT_FALSE(panel_->readBidiData()); });
  host_.printer().SetState(kPrinterProcessing, "");
  EndsWithin(std::chrono::seconds(20), "busy printer", [&] { EXPECT_TRUE(panel_->isPrinterBusyWithPrinting()); });
  EXPECT_TRUE(view_.AlertTitleKeys().empty());
  EXPECT_EQ(view_.wait_questions(), 5 * 3);
}

}  // namespace
}  // namespace orlix::testing
