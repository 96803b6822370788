// A desktop on another machine whose CUPS talks to the print server's cupsd
// over TCP (CUPS_SERVER=host:port): it never sees the print server's driver
// folders (here: its ORLIXPDE_STATE_DIR names an empty folder of its own),
// so the print server's data reaches it only through the queue's PPD. The
// panel opens on the queue's PPD as cupsd hands it out, gets the trays and
// toner levels, and a print carries its ticket to the print server. The
// sandbox's cupsd listens on a loopback port as well as on its socket.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cups_sandbox_env.h"
#include "host/cups/cups_host.h"
#include "panel/orlix_features_pde.h"
#include "panel/panel_state.h"
#include "panel/pde_bundle.h"
#include "panel/pde_data.h"
#include "panel/scripted_panel_view.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "serverdata/jp_conversation.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/section_chunks.h"
#include "serverdata/server_data_texts.h"
#include "serverdata/wide_text.h"
#include "support/source_bundle.h"
#include "test_users.h"
#include "two_way_panel.h"
#include "util/log.h"

namespace orlix::cups_test {
namespace {

namespace fs = std::filesystem;

const std::string kOrlixpde = ORLIX_BUILD_DIR "/tools/orlixpde";

std::string TcpServer() {
  std::ifstream in(ORLIX_BUILD_DIR "/cups-sandbox/cupsd.tcp-port");
  std::string port;
  std::getline(in, port);
  return port.empty() ? "" : "127.0.0.1:" + port;
}

// Names every file below `dir`.
std::vector<std::string> FilesBelow(const std::string& dir) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(dir, error))
    if (!entry.is_directory()) files.push_back(entry.path());
  return files;
}

// Section `key` of bidi data text, as UTF-8.
std::string SectionText(const std::string& bidi, const char* key) {
  const SectionReadResult read = ReadSectionFromText(bidi, key);
  return WideToUtf8(SectionBytesToWide(read.bytes));
}

class TcpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SandboxRunning()) GTEST_SKIP() << "the CUPS sandbox does not run here";
    if (TcpServer().empty()) GTEST_SKIP() << "the sandbox's cupsd has no TCP port";
    // The desktop's own driver folders: empty, readable by the test user.
    char pattern[] = "/tmp/orlix-desktop-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    desktop_state_ = pattern;
    ::chmod(desktop_state_.c_str(), 0755);
  }
  void TearDown() override {
    if (!desktop_state_.empty()) fs::remove_all(desktop_state_);
  }

  // `argv` as the desktop runs it: cupsd over TCP, not its socket, nor the
  // print server's configuration folder or driver folders.
  std::vector<std::string> OnTheDesktop(std::vector<std::string> argv) const {
    argv.insert(argv.begin(), {"/usr/bin/env", "-u", "CUPS_SERVERROOT", "CUPS_SERVER=" + TcpServer(),
                               "ORLIXPDE_STATE_DIR=" + desktop_state_});
    return argv;
  }

  std::string desktop_state_;
};

// A user of the desktop (not root) fetches the server's data and prints.
TEST_F(TcpClientTest, ServerDataAndAPrintWithItsTicket) {
  std::optional<TestUser> user;
  if (::geteuid() == 0) user = EnsureTestUser("orlixpde-test-a");
  auto run = [&](const std::vector<std::string>& argv, std::string* out) {
    return user ? RunAs(*user, OnTheDesktop(argv), out) : RunProgram(OnTheDesktop(argv), out);
  };
  std::string out;
  ASSERT_EQ(run({kOrlixpde, "bidi", "fetch", "-d", kQueue, "--address", ServerAddress()}, &out), 0) << out;
  EXPECT_NE(out.find("Black Toner"), std::string::npos) << out;
  EXPECT_NE(out.find("tray-1"), std::string::npos) << out;
  EXPECT_EQ(FilesBelow(desktop_state_), std::vector<std::string>{});
  // Shown again later from what the queue published.
  ASSERT_EQ(run({kOrlixpde, "bidi", "show", "-d", kQueue}, &out), 0) << out;
  EXPECT_NE(out.find("Black Toner"), std::string::npos) << out;

  const std::vector<std::string> before = ServerDocuments();
  ASSERT_EQ(run({kOrlixpde, "print", "-d", kQueue, "--keys", ORLIX_SAMPLES_DIR "/demo-keys.conf", "-o", "VXDuplex=DuplexNoTumble", "-o", "VXStaple=TopLeft",
                 "--watermark", "0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,OVERTCP",
                 ORLIX_SAMPLES_DIR "/one-page.ps"},
                &out),
            0)
      << out;
  EXPECT_NE(out.find("completed"), std::string::npos) << out;
  const std::optional<std::string> received = WaitForNewDocument(before);
  ASSERT_TRUE(received);
  for (const char* fragment : {"%%BeginFeature: *VXDuplex DuplexNoTumble", "%%BeginFeature: *VXStaple TopLeft",
                               "/Watermark <4F564552544350> def"})
    EXPECT_NE(received->find(fragment), std::string::npos) << fragment;
  if (user) RemoveTestUserConfig(*user);
}

// The panel itself on the desktop: the full properties open on the server's
// trays and toner levels, what they change reaches the print server with the
// next print; an unreachable server is told at once.
class TcpPanelTest : public TcpClientTest {
 protected:
  void SetUp() override {
    TcpClientTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!fs::exists(ORLIX_JP_MODULE)) GTEST_SKIP() << "the driver's JP module is not built";
    config_ = desktop_state_ + "-config";
    fs::create_directories(config_);
    saved_config_ = ::getenv("XDG_CONFIG_HOME") ? ::getenv("XDG_CONFIG_HOME") : "";
    saved_state_ = ::getenv("ORLIXPDE_STATE_DIR") ? ::getenv("ORLIXPDE_STATE_DIR") : "";
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    ::setenv("ORLIXPDE_STATE_DIR", desktop_state_.c_str(), 1);
    cupsSetServer(TcpServer().c_str());
    ResetPanelState();
    SetPDEBundlePath(SourceBundlePath());
    SetJPModulePath(ORLIX_JP_MODULE);
  }
  void TearDown() override {
    if (!config_.empty()) {
      UnloadJPModule();
      SetJPModulePath("");
      ::unsetenv("ORLIX_JP_SCRIPT");
      ResetPanelState();
      cupsSetServer(nullptr);
      ::setenv("XDG_CONFIG_HOME", saved_config_.c_str(), 1);
      ::setenv("ORLIXPDE_STATE_DIR", saved_state_.c_str(), 1);
      fs::remove_all(config_);
    }
    TcpClientTest::TearDown();
  }

  std::string config_, saved_config_, saved_state_;
};

TEST_F(TcpPanelTest, FullPropertiesGetTheServersDataThroughTheQueue) {
  const std::string script = config_ + "/script.txt";
  std::ofstream(script) << "set VXDuplex=DuplexTumble\nresult 0\n";
  ::setenv("ORLIX_JP_SCRIPT", script.c_str(), 1);
  {
    CupsHost host(kQueue);
    ScopedCurrentHost installed(host);
    ScriptedPanelView view;
    std::unique_ptr<OrlixFeaturesPDE> panel = OpenWithTwoWay(host, view, ServerAddress());
    ASSERT_NE(panel, nullptr);
    const auto start = std::chrono::steady_clock::now();
    panel->launchFullProperties();
    RecordProperty("full_properties_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                              std::chrono::steady_clock::now() - start)
                                                              .count()));
    EXPECT_TRUE(view.AlertTitleKeys().empty());
    const std::string bidi = panel->getBidiDataCopy();
    EXPECT_NE(SectionText(bidi, "TonerInfo").find("Black Toner"), std::string::npos) << bidi.substr(0, 400);
    EXPECT_NE(SectionText(bidi, "TrayInfo").find("tray-1"), std::string::npos);
    EXPECT_TRUE(panel->GetPDEDataPtr()->isBIDIEnabled());
    PPDXControl* duplex = panel->getPPDPtr()->GetControls()->Find("*VXDuplex", nullptr, true);
    ASSERT_NE(duplex, nullptr);
    EXPECT_EQ(duplex->CopyCurrentControlValueString().value_or(""), "DuplexTumble");
    panel->saveValuesAndReturnError();
    panel->printWindowWillClose(false);
    panel.reset();
    host.settings().Save();
  }
  ::unsetenv("ORLIX_JP_SCRIPT");
  EXPECT_EQ(FilesBelow(desktop_state_), std::vector<std::string>{});

  // The next print from the desktop carries what the full properties chose.
  const std::vector<std::string> before = ServerDocuments();
  std::string out;
  ASSERT_EQ(RunProgram(OnTheDesktop({kOrlixpde, "print", "-d", kQueue, ORLIX_SAMPLES_DIR "/one-page.ps"}), &out), 0)
      << out;
  const std::string received = WaitForNewDocument(before).value_or("");
  EXPECT_NE(received.find("%%BeginFeature: *VXDuplex DuplexTumble"), std::string::npos) << received.substr(0, 2000);
}

TEST_F(TcpPanelTest, AnUnreachableServerIsToldAtOnce) {
  CupsHost host(kQueue);
  ScopedCurrentHost installed(host);
  ScriptedPanelView view;
  // Nothing listens on port 1; the full wait stays as long as it is.
  std::unique_ptr<OrlixFeaturesPDE> panel = OpenWithTwoWay(host, view, "127.0.0.1:1");
  ASSERT_NE(panel, nullptr);
  view.QueueAlertAnswer(1);  // Cancel
  ScopedLogCapture log;
  const auto start = std::chrono::steady_clock::now();
  panel->launchFullProperties();
  const auto took = std::chrono::steady_clock::now() - start;
  RecordProperty("unreachable_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  EXPECT_EQ(view.AlertTitleKeys(), (std::vector<std::string>{"BIDI_SPOOLER_DELAY_S"}));
  // The print server's cause reached the desktop.
  EXPECT_TRUE(log.sink().Contains("cannot be reached")) << ::testing::PrintToString(log.sink().Lines());
  EXPECT_TRUE(log.sink().Contains("connection refused")) << ::testing::PrintToString(log.sink().Lines());
  // The queue's answer ended the wait (a wait that ran out would name no
  // cause): the request itself says so.
  EXPECT_EQ(panel->RequestServerData(), OrlixFeaturesPDE::ServerDataAnswer::kUnreachable);
  EXPECT_EQ(FilesBelow(desktop_state_), std::vector<std::string>{});
  panel->printWindowWillClose(false);
}

}  // namespace
}  // namespace orlix::cups_test
