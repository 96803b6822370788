// The panel's life through the real print system, one dialog after another:
// what the first print stores comes back in the second, and the job notes
// asked at print time reach the job or stop it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cups_sandbox_env.h"

namespace orlix::cups_test {
namespace {

namespace fs = std::filesystem;

const std::string kSamples = ORLIX_SAMPLES_DIR;

class PanelDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SandboxRunning()) GTEST_SKIP() << "the CUPS sandbox does not run here";
    char pattern[] = "/tmp/orlix-dialogs-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    config_ = pattern;
    // The stored print settings of these dialogs stay in a folder of the test.
    saved_config_ = ::getenv("XDG_CONFIG_HOME") ? ::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override {
    if (config_.empty()) return;
    if (saved_config_.empty()) ::unsetenv("XDG_CONFIG_HOME");
    else ::setenv("XDG_CONFIG_HOME", saved_config_.c_str(), 1);
    fs::remove_all(config_);
  }

  // Prints the one-page sample with `args`; the exit status, the output and
  // the document the print server received (empty when none arrived).
  int Print(const std::vector<std::string>& args, std::string* output, std::string* received) {
    const std::vector<std::string> before = ServerDocuments();
    std::vector<std::string> command = {std::string(ORLIX_BUILD_DIR) + "/tools/orlixpde", "print", "-d", kQueue,
                                        "--keys", kSamples + "/demo-keys.conf"};
    command.insert(command.end(), args.begin(), args.end());
    command.push_back(kSamples + "/one-page.ps");
    int status = RunProgram(command, output);
    if (status == 0 && received) *received = WaitForNewDocument(before).value_or("");
    return status;
  }

  std::string config_;
  std::string saved_config_;
};

TEST_F(PanelDialogsTest, SettingsOfOnePrintComeBackInTheNext) {
  std::string output, first, second;
  ASSERT_EQ(Print({"-o", "VXDuplex=DuplexTumble", "-o", "MediaType=Heavy"}, &output, &first), 0) << output;
  EXPECT_NE(first.find("%%BeginFeature: *VXDuplex DuplexTumble"), std::string::npos);
  // The second dialog sets nothing: the stored settings are restored.
  ASSERT_EQ(Print({}, &output, &second), 0) << output;
  EXPECT_NE(second.find("%%BeginFeature: *VXDuplex DuplexTumble"), std::string::npos);
  EXPECT_NE(second.find("%%BeginFeature: *MediaType Heavy"), std::string::npos);
}

TEST_F(PanelDialogsTest, JobNotesAskedAtPrintTime) {
  std::string output, received;
  // Job tracking on and an answer missing: no job, and the note is named.
  EXPECT_EQ(Print({"-o", "VXDisplayJobTracking=True", "--note", "VXAcctUser=alice"}, &output, nullptr), 2);
  EXPECT_NE(output.find("VXAcctID"), std::string::npos) << output;

  ASSERT_EQ(Print({"-o", "VXDisplayJobTracking=True", "--note", "VXAcctUser=alice", "--note", "VXAcctID=123456"},
                  &output, &received),
            0)
      << output;
  // The answers travel as PostScript hexadecimal strings.
  const bool has_user = received.find("616C696365") != std::string::npos ||
                        received.find("616c696365") != std::string::npos;
  EXPECT_TRUE(has_user) << received.substr(0, 2000);

  // The user's accounting switches are remembered with the queue: turn the
  // prompt off again for the prints that follow.
  EXPECT_EQ(Print({"-o", "VXDisplayJobTracking=False"}, &output, &received), 0) << output;
  EXPECT_EQ(Print({}, &output, &received), 0) << output;
}

}  // namespace
}  // namespace orlix::cups_test
