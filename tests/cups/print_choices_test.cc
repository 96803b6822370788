// `orlixpde print` and the user's choices: a choice the PPD does not offer or
// a pair its constraints forbid is refused before anything reaches the
// queue; what the panel restored from the last print is listed; --defaults
// starts from the PPD's defaults. Checked at the print server stand-in.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cups_sandbox_env.h"

namespace orlix::cups_test {
namespace {

namespace fs = std::filesystem;

const std::string kDocument = std::string(ORLIX_SAMPLES_DIR) + "/one-page.ps";
const std::string kKeys = std::string(ORLIX_SAMPLES_DIR) + "/demo-keys.conf";

class PrintChoicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SandboxRunning()) GTEST_SKIP() << "the CUPS sandbox does not run here";
    // The settings this test's prints remember stay in a folder of its own.
    config_ = std::string(ORLIX_BUILD_DIR) + "/cups-sandbox/print-choices-config";
    fs::remove_all(config_);
    fs::create_directories(config_);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    had_config_ = old != nullptr;
    if (had_config_) old_config_ = old;
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override {
    if (config_.empty()) return;
    if (had_config_)
      ::setenv("XDG_CONFIG_HOME", old_config_.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(config_);
  }

  // Runs `orlixpde print` on the sandbox's queue; its exit status, its
  // output in *out, the document the server received in *received (empty
  // when none came).
  int Print(const std::vector<std::string>& options, std::string* out, std::string* received) {
    std::vector<std::string> command = {std::string(ORLIX_BUILD_DIR) + "/tools/orlixpde", "print", "-d", kQueue,
                                        "--keys", kKeys};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(kDocument);
    const std::vector<std::string> before = ServerDocuments();
    const int status = RunProgram(command, out);
    received->clear();
    if (status == 0) *received = WaitForNewDocument(before).value_or("");
    return status;
  }

  std::string config_;
  std::string old_config_;
  bool had_config_ = false;
};

TEST_F(PrintChoicesTest, RefusesWhatThePanelWouldRefuse) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> said;  // in the message
  };
  const std::vector<Case> cases = {
      {{"-o", "VXDuplex=Bogus"}, {"'VXDuplex'", "'Bogus'", "None, DuplexNoTumble, DuplexTumble"}},
      {{"-o", "VXCollate=Maybe"}, {"'VXCollate'", "True, False"}},
      {{"-o", "NoSuchOption=1"}, {"no option 'NoSuchOption'"}},
      {{"-o", "MediaType=Transparency", "-o", "VXDuplex=DuplexNoTumble"},
       {"MediaType=Transparency", "VXDuplex=DuplexNoTumble"}},
      {{"-o", "VXDuplex=DuplexTumble", "-o", "MediaType=Transparency"},
       {"VXDuplex=DuplexTumble", "MediaType=Transparency"}},
      {{"-o", "PageSize=Tabloid", "-o", "VXDuplex=DuplexNoTumble"}, {"PageSize=Tabloid", "VXDuplex=DuplexNoTumble"}},
  };
  const std::vector<std::string> before = ServerDocuments();
  for (const Case& c : cases) {
    std::string out, received;
    EXPECT_EQ(Print(c.options, &out, &received), 2) << c.options[1] << ": " << out;
    for (const std::string& text : c.said) EXPECT_NE(out.find(text), std::string::npos) << text << " in: " << out;
  }
  EXPECT_EQ(ServerDocuments(), before) << "a refused print reached the server";
}

TEST_F(PrintChoicesTest, ListsRestoredChoicesAndStartsFromDefaultsOnRequest) {
  const std::string gray = "%%BeginFeature: *VXColorMode Gray";
  const std::string note = "Deliver to room 4.12";
  std::string out, received;
  ASSERT_EQ(Print({"-o", "VXColorMode=Gray", "-o", "Notes1=" + note}, &out, &received), 0) << out;
  EXPECT_EQ(out.find("restored"), std::string::npos) << out;
  EXPECT_NE(received.find(gray), std::string::npos);

  // The next print restores both and says so.
  ASSERT_EQ(Print({}, &out, &received), 0) << out;
  EXPECT_NE(out.find("restored from the last print"), std::string::npos) << out;
  EXPECT_NE(out.find("VXColorMode=Gray"), std::string::npos) << out;
  EXPECT_NE(out.find("Notes1=" + note), std::string::npos) << out;
  EXPECT_NE(received.find(gray), std::string::npos);

  // A choice given again is not listed as restored.
  ASSERT_EQ(Print({"-o", "VXColorMode=Gray"}, &out, &received), 0) << out;
  EXPECT_EQ(out.find("VXColorMode=Gray"), std::string::npos) << out;

  // --defaults: nothing restored, nothing of the last print sent.
  ASSERT_EQ(Print({"--defaults"}, &out, &received), 0) << out;
  EXPECT_EQ(out.find("restored"), std::string::npos) << out;
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.find(gray), std::string::npos);
  EXPECT_EQ(received.find(note), std::string::npos);

  // ... and that print's settings are the ones kept.
  ASSERT_EQ(Print({}, &out, &received), 0) << out;
  EXPECT_EQ(out.find("restored"), std::string::npos) << out;
}

}  // namespace
}  // namespace orlix::cups_test
