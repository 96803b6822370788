// The driver's own JP module, scripted: a conversation's changes come back
// in the shared block and the module sees the server data through the
// callbacks. (Its window is driven through the widgets in tests/ui.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "serverdata/diagnostics.h"
#include "serverdata/jp_conversation.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/section_data.h"
#include "serverdata/section_test_support.h"
#include "serverdata/server_data_texts.h"
#include "serverdata/shared_memory_list.h"

namespace {

using orlix::SetSharedField;

// Each test starts from the same shared block: three settings at indexes 0 to 2, a count of "3",
// bidi "1", a PPD location, one watermark, and four server-data sections collected in bidi_. The
// script named by ORLIX_JP_SCRIPT then decides what the module writes back.
class StandInModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown sets the path back to "" so later tests in the process do not load this module.
    orlix::SetJPModulePath(ORLIX_STANDIN_JP_MODULE);
    orlix::ResetSharedMemoryExchange();
    link_.block = block_.get();
    // The lambda captures this and returns bidi_ by value, so the module gets whatever sections
    // have been written by the time it asks.
    link_.bidiDataCopy = [this] { return bidi_; };
    // The tests read back values[0], values[1] and values[2] by these indexes, so the order of
    // these three calls matters.
    Setting(0, "VXDuplex", "None");
    Setting(1, "Collate", "False");
    Setting(2, "Notes1", "Room 4.12");
    SetSharedField(block_->count, sizeof block_->count, "3");
    SetSharedField(block_->bidi, sizeof block_->bidi, "1");
    SetSharedField(block_->ppdLocation, sizeof block_->ppdLocation, ORLIX_SAMPLES_DIR "/orlix-x7500.ppd");
    SetSharedField(block_->watermarkCount, sizeof block_->watermarkCount, "1");
    SetSharedField(block_->watermarkIds[0], 3, "0");
    SetSharedField(block_->watermarkNames[0], kSharedWatermarkNameBytes, "DRAFT");
    // The header names the same sample PPD that ppdLocation points at.
    AddSection("BidiData", orlix::FormatBidiDataHeader(L"en", L"" ORLIX_SAMPLES_DIR "/orlix-x7500.ppd", L"srv") +
                               L"<Device/></SMDData>");
    // The leading 2 is the tray count, then each tray is ':'-terminated with '@' between fields.
    // The report check below expects Tray 1 as "Tray 1|A4|Plain||80|500".
    AddSection("TrayInfo", L"2:Tray 1@A4@Plain@EMPTY@EMPTY@EMPTY@@@80@500:Tray 2@Letter@Heavy@EMPTY@EMPTY@EMPTY@@@0@250:");
    // A count line, then one line per toner; the report is expected to show Black as "7/100".
    AddSection("TonerInfo", L"2\nCyan@64@100@NULL@0@0@0\nBlack@7@100@NULL@0@0@0\n");
    AddSection("ServerInfo", L"Orlix Fiery:ServerName\n2.0:ServerVersion\n");
  }
  void TearDown() override {
    UnloadJPModule();
    unsetenv("ORLIX_JP_SCRIPT");
    orlix::SetJPModulePath("");
    orlix::ResetSharedMemoryExchange();
  }

  void Setting(int i, const char* key, const char* value) {
    SetSharedField(block_->keys[i], kSharedKeyBytes, key);
    SetSharedField(block_->values[i], kSharedValueBytes, value);
  }
  void AddSection(const char* key, const std::wstring& text) {
    // Keeps diagnostics written while the section is stored out of the test output.
    orlix::ScopedDiagnosticCapture quiet;
    std::string bytes = orlix::WideToSectionBytes(text);
    // An ASSERT in a void helper returns only from the helper, so SetUp goes on after a failed
    // write.
    ASSERT_TRUE(fileWriteData(key, bytes.data(), bytes.size(), &bidi_));
  }
  // A missing report gives an empty string, so the find checks fail and print that empty text.
  std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  orlix_test::TempDir dir_;
  std::unique_ptr<SharedMemoryList> block_ = orlix::NewSharedMemoryList();
  std::string bidi_;
  orlix::JPPanelLink link_;
};

// The script replaces the two settings, clears the watermarks and adds two. The expected result is
// a count of "2", "TOP SECRET" at index 0, and "COPY" reported at index 1.
TEST_F(StandInModuleTest, ScriptedChangesComeBackInTheSharedBlock) {
  std::string report = dir_.path() + "/report.txt";
  std::string script = dir_.Write("script.txt",
                                  "# a user who wants two-sided, collated copies\n"
                                  "set VXDuplex=DuplexNoTumble\nset Collate=True\n"
                                  "clear-watermarks\nwatermark TOP SECRET\nwatermark COPY\n"
                                  "report " + report + "\nresult 0\n");
  setenv("ORLIX_JP_SCRIPT", script.c_str(), 1);
  // The link stays installed only for this scope, so mainJP must run inside it.
  orlix::ScopedJPPanelLink installed(link_);
  ASSERT_EQ(mainJP(), 0);
  EXPECT_STREQ(block_->result, "0");
  EXPECT_STREQ(block_->values[0], "DuplexNoTumble");
  EXPECT_STREQ(block_->values[1], "True");
  // Index 2 is not named in the script, so it keeps the value from SetUp.
  EXPECT_STREQ(block_->values[2], "Room 4.12");
  EXPECT_STREQ(block_->watermarkCount, "2");
  EXPECT_STREQ(block_->watermarkNames[0], "TOP SECRET");

  std::string seen = Slurp(report);
  EXPECT_NE(seen.find("mode: two-way\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("tray: Tray 1|A4|Plain||80|500\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("toner: Black=7/100\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("fact: ServerName=Orlix Fiery\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("watermark: 1=COPY\n"), std::string::npos) << seen;
}

// With "result 1" the set line is not written back: only result changes and values[0] stays
// "None".
TEST_F(StandInModuleTest, ScriptedCancelLeavesTheBlock) {
  setenv("ORLIX_JP_SCRIPT", dir_.Write("s.txt", "set VXDuplex=DuplexTumble\nresult 1\n").c_str(), 1);
  orlix::ScopedJPPanelLink installed(link_);
  // The return value is not checked here; only the block is.
  mainJP();
  EXPECT_STREQ(block_->result, "1");
  EXPECT_STREQ(block_->values[0], "None");
}

}  // namespace
