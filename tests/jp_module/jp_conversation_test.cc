// One JP conversation at a time against the recording fake module: the
// order of the calls, the callback table of each mode, results and the
// edited settings in the shared block.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "fake_jp_module.h"
#include "serverdata/diagnostics.h"
#include "serverdata/jp_conversation.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/section_data.h"
#include "serverdata/server_data_texts.h"
#include "serverdata/shared_memory_list.h"
#include "util/log.h"

namespace {

using orlix::SetSharedField;

// Opens the same path the plug-in loads; dlopen returns the already-loaded library for that path,
// so these functions reach the same globals the plug-in's calls do.
template <typename Fn>
Fn Symbol(const char* name) {
  void* library = dlopen(ORLIX_FAKE_JP_MODULE, RTLD_NOW | RTLD_LOCAL);
  return reinterpret_cast<Fn>(dlsym(library, name));
}

class ConversationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orlix::SetJPModulePath(ORLIX_FAKE_JP_MODULE);
    // Polls every millisecond, 50 times at most, which bounds the never-ready case.
    orlix::SetJPReadyPoll({std::chrono::milliseconds(1), 50});
    orlix::ResetSharedMemoryExchange();
    configure_ = Symbol<FakeJPConfigureFn>("FakeJP_Configure");
    log_ = Symbol<FakeJPLogFn>("FakeJP_Log");
    outstanding_ = Symbol<FakeJPOutstandingFn>("FakeJP_Outstanding");
    ASSERT_NE(configure_, nullptr);
    link_.block = block_.get();
    // The two-way data handed to the conversation is whatever AddSection has appended to bidi_.
    link_.bidiDataCopy = [this] { return bidi_; };
    // The block starts with two settings, one holding non-ASCII text, a plugin version and result
    // "-1", so a test can see what the conversation writes.
    SetSharedField(block_->count, sizeof block_->count, "2");
    SetSharedField(block_->keys[0], kSharedKeyBytes, "VXDuplex");
    SetSharedField(block_->values[0], kSharedValueBytes, "None");
    SetSharedField(block_->keys[1], kSharedKeyBytes, "Notes1");
    SetSharedField(block_->values[1], kSharedValueBytes, "Grüße");
    SetSharedField(block_->pluginVersion, sizeof block_->pluginVersion, "1.2.3");
    SetSharedField(block_->result, sizeof block_->result, "-1");
  }
  void TearDown() override {
    // Unloading ends any open session, so each test starts with a fresh load.
    UnloadJPModule();
    orlix::SetJPModulePath("");
    orlix::SetJPReadyPoll({});
    orlix::ResetSharedMemoryExchange();
  }

  void Script(FakeJPScript script) { configure_(&script); }
  std::string Log() const { return log_(); }
  std::string Result() const { return block_->result; }

  // Converts the text to section bytes and appends it to bidi_ under the key; diagnostics are
  // captured to keep the output quiet.
  void AddSection(const char* key, const std::wstring& text) {
    orlix::ScopedDiagnosticCapture quiet;
    std::string bytes = orlix::WideToSectionBytes(text);
    ASSERT_TRUE(fileWriteData(key, bytes.data(), bytes.size(), &bidi_));
  }

  FakeJPConfigureFn configure_ = nullptr;
  FakeJPLogFn log_ = nullptr;
  FakeJPOutstandingFn outstanding_ = nullptr;
  std::unique_ptr<SharedMemoryList> block_ = orlix::NewSharedMemoryList();
  std::string bidi_;
  orlix::JPPanelLink link_;
};

// Ready after two polls, the settings pass with ü and ß as decimal codes, the server data is cut
// to 40 characters, and acceptance copies the module's settings and both watermarks back into the
// block.
TEST_F(ConversationTest, AcceptedConversationInOrderWithThePlainTable) {
  orlix::ScopedJPPanelLink installed(link_);
  SetSharedField(block_->bidi, sizeof block_->bidi, "0");
  SetSharedField(block_->watermarkCount, sizeof block_->watermarkCount, "1");
  SetSharedField(block_->watermarkIds[0], 3, "0");
  SetSharedField(block_->watermarkNames[0], kSharedWatermarkNameBytes, "DRAFT");
  Script({0, 2, 0, "VXDuplex=DuplexNoTumble\nNotes1=Hallo\n", "0=CONFIDENTIAL\n1=COPY\n"});

  EXPECT_EQ(mainJP(), 0);
  EXPECT_EQ(Log(),
            "BeginSession\n"
            "IsServerReady after 3\n"
            "SetJobKeyValues 2: VXDuplex=None Notes1=Gr\\u252\\u223e\n"
            "SetWatermarks 1: 0=DRAFT\n"
            "OpenUI 'Printing Preferences' 3 0\n"
            "table version=19 mode=0 slots: 4 6 8 9 10 12 13 14 15 19 26 41 45 51 54 56 57 62 63\n"
            "server data 0 <?xml version=\"1.0\" encoding=\"UTF8\"?>\n<S\n"
            "driver version 1.2.3\n"
            "GetJobKeyValues 0\n"
            "GetWatermarks\n");
  EXPECT_EQ(Result(), "0");
  EXPECT_STREQ(block_->count, "2");
  EXPECT_STREQ(block_->values[0], "DuplexNoTumble");
  EXPECT_STREQ(block_->values[1], "Hallo");
  EXPECT_STREQ(block_->watermarkCount, "2");
  EXPECT_STREQ(block_->watermarkNames[1], "COPY");
  EXPECT_EQ(outstanding_(), 0) << "the plug-in released the module's lists";

  // Unloading ends the open session before DllEnd.
  EXPECT_TRUE(UnloadJPModule());
  EXPECT_NE(Log().find("EndSession 1\nDllEnd\n"), std::string::npos);
}

// The panel's window title (looked up in its string table) is the one the
// module shows, cut to 255 bytes without splitting a character.
TEST_F(ConversationTest, TheWindowShowsThePanelsTitle) {
  orlix::ScopedJPPanelLink installed(link_);
  SetSharedField(block_->bidi, sizeof block_->bidi, "0");
  Script({0, 0, 1, "", ""});
  link_.windowTitle = "Préférences d'impression";
  EXPECT_EQ(mainJP(), 0);
  EXPECT_NE(Log().find("OpenUI 'Préférences d'impression' 3 0\n"), std::string::npos) << Log();
  // 254 'x' plus the two-byte é is 256 bytes; cutting at 255 would split é, so only the 254 'x'
  // reach the module.
  link_.windowTitle = std::string(254, 'x') + "é";
  EXPECT_EQ(mainJP(), 0);
  EXPECT_NE(Log().find("OpenUI '" + std::string(254, 'x') + "' 3 0\n"), std::string::npos) << Log();
}

// Two-way mode gets its own slots, the BidiData section becomes the server data, and the TonerInfo
// lines (count, then @-separated records) reach the module as names and first numbers. Result 1
// fetches no settings and leaves the block as it was.
TEST_F(ConversationTest, TwoWayTableServesTheBidiData) {
  orlix::ScopedJPPanelLink installed(link_);
  SetSharedField(block_->bidi, sizeof block_->bidi, "1");
  AddSection("BidiData", L"<?xml version=\"1.0\"?><SMDData/>");
  AddSection("TonerInfo", L"2\nCyan@80@0@NULL@0@0@0\nBlack@5@0@low@0@0@0\n");
  Script({0, 0, 1, "", ""});
  EXPECT_EQ(mainJP(), 0);
  std::string log = Log();
  EXPECT_NE(log.find("table version=19 mode=1 slots: 4 5 14 19 22 23 25 26 41 43 45 46 47 51 53 55 56 57 62 63\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("server data 0 <?xml version=\"1.0\"?><SMDData/>\n"), std::string::npos) << log;
  EXPECT_NE(log.find("toners 0 Cyan=80 Black=5\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("not from SDMAllocMemory"), std::string::npos) << log;
  EXPECT_EQ(log.find("GetJobKeyValues"), std::string::npos);  // cancelled
  EXPECT_EQ(Result(), "1");
  EXPECT_STREQ(block_->values[0], "None");
  EXPECT_EQ(outstanding_(), 0);
}

// Neither "1 " nor "10" is exactly "1", so both give the plain table.
TEST_F(ConversationTest, BidiFieldMustBeExactlyOne) {
  orlix::ScopedJPPanelLink installed(link_);
  for (const char* field : {"1 ", "10"}) {
    std::memcpy(block_->bidi, field, 2);  // no room for the terminator: as the panel could leave it
    Script({0, 0, 1, "", ""});
    mainJP();
    EXPECT_NE(Log().find("mode=0"), std::string::npos) << field;
  }
}

struct ResultCase {
  int module;
  const char* field;
};

// Module results are clamped to the range -1 to 2 (7 gives 2, -9 gives -1); only 0 copies the
// module's settings into the block, and the value is reset after each case.
TEST_F(ConversationTest, ResultsAreClampedAndOnlyAcceptanceChangesTheBlock) {
  orlix::ScopedJPPanelLink installed(link_);
  const ResultCase cases[] = {{0, "0"}, {1, "1"}, {2, "2"}, {7, "2"}, {-9, "-1"}};
  for (const ResultCase& c : cases) {
    Script({0, 0, c.module, "VXDuplex=Changed\n", ""});
    mainJP();
    EXPECT_EQ(Result(), c.field) << c.module;
    EXPECT_STREQ(block_->values[0], c.module == 0 ? "Changed" : "None") << c.module;
    SetSharedField(block_->values[0], kSharedValueBytes, "None");
  }
}

// A begin status of 5 gives -1 with no further calls; a server that is never ready ends the
// session without OpenUI; a missing library still returns 0 from mainJP and leaves -1.
TEST_F(ConversationTest, FailedStartsAnswerMinusOne) {
  orlix::ScopedJPPanelLink installed(link_);
  Script({5, 0, 0, "", ""});
  EXPECT_EQ(mainJP(), 0);
  EXPECT_EQ(Result(), "-1");
  EXPECT_EQ(Log(), "BeginSession\n");

  Script({0, -1, 0, "", ""});  // never ready: the poll is bounded
  mainJP();
  EXPECT_EQ(Result(), "-1");
  EXPECT_EQ(Log().find("OpenUI"), std::string::npos);
  EXPECT_NE(Log().find("EndSession"), std::string::npos);

  orlix::SetJPModulePath("/nonexistent/libnothing.so");
  {
    orlix::ScopedLogCapture quiet;
    EXPECT_EQ(mainJP(), 0);
  }
  EXPECT_EQ(Result(), "-1");
}

// Lock entries become read-only keys and Show entries veiled keys, while the block's two settings
// still pass as before.
TEST_F(ConversationTest, OverrideDocumentGivesLockedAndHiddenKeys) {
  link_.overrideDocument = [] {
    return std::optional<std::string>(
        "<Category name=\"UI-Modification\">\n<Controls>\n<KAVPPD key=\"VXDuplex\" default=\"None\"/>\n"
        "</Controls>\n<Lock>\n<KAVPPD key=\"ColorModel\" value=\"True\"/>\n</Lock>\n"
        "<Show>\n<KAVPPD key=\"VXStaple\" value=\"False\"/>\n</Show>\n</Category>\n");
  };
  orlix::ScopedJPPanelLink installed(link_);
  Script({0, 0, 1, "", ""});
  {
    orlix::ScopedDiagnosticCapture quiet;
    mainJP();
  }
  std::string log = Log();
  EXPECT_NE(log.find("SetJobKeyValues 2:"), std::string::npos) << log;
  EXPECT_NE(log.find("SetJobReadOnlyKeys 1: ColorModel=True\nSetJobVeiledKeys 1: VXStaple=False\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(outstanding_(), 0) << "override lists released through JP1_1Free";
}

// Without an installed panel link mainJP returns 1 and the module is never called.
TEST_F(ConversationTest, WithoutAPanelNothingRuns) {
  Script({0, 0, 0, "", ""});
  EXPECT_EQ(mainJP(), 1);
  EXPECT_EQ(Log(), "");
}

// The locale is set to "C" first, then must read "C" again after a successful run and after a
// begin failure.
TEST_F(ConversationTest, TheProcessLocaleIsRestored) {
  orlix::ScopedJPPanelLink installed(link_);
  std::setlocale(LC_ALL, "C");
  Script({0, 0, 1, "", ""});
  mainJP();
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  Script({3, 0, 1, "", ""});  // the failure path too
  mainJP();
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

// FakeJP_Configure clears the log, so the second log starting with EndSession shows the first
// session staying open until the next conversation ends it before BeginSession.
TEST_F(ConversationTest, AnEarlierSessionEndsBeforeTheNextBegins) {
  orlix::ScopedJPPanelLink installed(link_);
  Script({0, 0, 1, "", ""});
  mainJP();
  Script({0, 0, 1, "", ""});
  mainJP();
  EXPECT_EQ(Log().rfind("EndSession", 0), 0u) << Log();
}

}  // namespace
