// A desktop whose CUPS talks to the print server's cupsd over TCP
// (CUPS_SERVER=host:port): the panel opens on the queue's PPD as cupsd hands
// it out, the print server's data is fetched through the queue, and a print
// carries its ticket to the print server. The sandbox's cupsd listens on a
// loopback port as well as on its socket.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cups_sandbox_env.h"

namespace orlix::cups_test {
namespace {

const std::string kOrlixpde = ORLIX_BUILD_DIR "/tools/orlixpde";

std::string TcpServer() {
  std::ifstream in(ORLIX_BUILD_DIR "/cups-sandbox/cupsd.tcp-port");
  std::string port;
  std::getline(in, port);
  return port.empty() ? "" : "127.0.0.1:" + port;
}

// `argv` run with CUPS_SERVER naming cupsd's TCP port (not its socket).
std::vector<std::string> OverTcp(std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"/usr/bin/env", "CUPS_SERVER=" + TcpServer()});
  return argv;
}

class TcpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SandboxRunning()) GTEST_SKIP() << "the CUPS sandbox does not run here";
    if (TcpServer().empty()) GTEST_SKIP() << "the sandbox's cupsd has no TCP port";
  }
};

TEST_F(TcpClientTest, ServerDataAndAPrintWithItsTicket) {
  std::string out;
  ASSERT_EQ(RunProgram(OverTcp({kOrlixpde, "bidi", "fetch", "-d", kQueue, "--address", ServerAddress()}), &out), 0)
      << out;
  EXPECT_NE(out.find("Black Toner"), std::string::npos) << out;

  const std::vector<std::string> before = ServerDocuments();
  ASSERT_EQ(RunProgram(OverTcp({kOrlixpde, "print", "-d", kQueue, "-o", "VXDuplex=DuplexNoTumble", "-o",
                                "VXStaple=TopLeft", "--watermark",
                                "0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,OVERTCP",
                                ORLIX_SAMPLES_DIR "/one-page.ps"}),
                       &out),
            0)
      << out;
  EXPECT_NE(out.find("completed"), std::string::npos) << out;
  const std::optional<std::string> received = WaitForNewDocument(before);
  ASSERT_TRUE(received);
  for (const char* fragment : {"%%BeginFeature: *VXDuplex DuplexNoTumble", "%%BeginFeature: *VXStaple TopLeft",
                               "/Watermark <4F564552544350> def"})
    EXPECT_NE(received->find(fragment), std::string::npos) << fragment;
}

}  // namespace
}  // namespace orlix::cups_test
