// Two-way data through the real print path: the queue's command processor
// fetches from the print server stand-in, the JP callbacks serve what it
// reported; an unreachable server gives the connection-error file; the
// printer-address list survives a round trip through the queue's PPD.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "connectivity/kav_tandem_printer_plist.h"
#include "cups_sandbox_env.h"
#include "host/cups/cups_host.h"
#include "serverdata/diagnostics.h"
#include "serverdata/jp_callbacks.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/server_data_fetch.h"
#include "serverdata/shared_memory_list.h"
#include "serverdata/wide_text.h"
#include "util/queue_folders.h"

namespace orlix::cups_test {
namespace {

const std::string kOrlixpde = ORLIX_BUILD_DIR "/tools/orlixpde";

class BidiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SandboxRunning()) GTEST_SKIP() << "the CUPS sandbox does not run here";
    folders_ = DriverQueueFolders();
  }
  QueueFolders folders_;
};

TEST_F(BidiTest, FetchedTraysAndTonerReachTheCallbacks) {
  std::string out;
  ASSERT_EQ(RunProgram({kOrlixpde, "bidi", "fetch", "-d", kQueue, "--address", ServerAddress(), "--json"}, &out), 0)
      << out;
  EXPECT_NE(out.find("\"Black Toner\""), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(BidiMarkerFilePath(folders_.bidi, kQueue)));

  // The panel's copy of the file, and a module's allocator.
  std::string bidi = ReadFile(BidiDataFilePath(folders_.bidi, kQueue));
  ASSERT_FALSE(bidi.empty());
  auto block = NewSharedMemoryList();
  SetSharedField(block->bidi, sizeof block->bidi, "1");
  JPPanelLink link;
  link.block = block.get();
  link.bidiDataCopy = [&] { return bidi; };
  ScopedJPPanelLink installed(link);
  JPModuleEntryPoints module;
  module.allocMemory = [](void*, void** b, std::size_t n) { *b = std::calloc(1, n); return 0; };
  module.free = [](void** b) { std::free(*b); *b = nullptr; return 0; };
  SetActiveJPModule(&module);

  SDMTonerInfoArray* toners = nullptr;
  ASSERT_EQ(sdmFuncPtrGetTonerInfo(this, 0, &toners), kSDMSuccess);
  std::map<std::string, int> levels;
  for (int i = 0; i < toners->count; ++i) {
    levels[WideToUtf8(toners->items[i].name)] = toners->items[i].integer1;
    std::free(toners->items[i].name);
    std::free(toners->items[i].text);
  }
  std::free(toners->items);
  std::free(toners);
  // What the stand-in reports.
  EXPECT_EQ(levels["Black Toner"], 72);
  EXPECT_EQ(levels["Cyan Toner"], 55);
  EXPECT_EQ(levels["Magenta Toner"], 18);

  SDMTrayInfoArray* trays = nullptr;
  ASSERT_EQ(sdmFuncPtrGetTrayInfo(this, 0, &trays), kSDMSuccess);
  ASSERT_GE(trays->count, 3);
  std::map<std::string, std::pair<std::string, int>> paper;
  for (int i = 0; i < trays->count; ++i) {
    paper[WideToUtf8(trays->items[i].text[0])] = {WideToUtf8(trays->items[i].text[1]), trays->items[i].integer1};
    for (wchar_t* t : trays->items[i].text) std::free(t);
  }
  std::free(trays->items);
  std::free(trays);
  EXPECT_EQ(paper["tray-1"], std::make_pair(std::string("Letter"), 85));
  EXPECT_EQ(paper["tray-2"], std::make_pair(std::string("A4"), 40));
  EXPECT_EQ(paper["manual"].first, "Tabloid");
  SetActiveJPModule(nullptr);

  std::string shown;
  ASSERT_EQ(RunProgram({kOrlixpde, "bidi", "show", "-d", kQueue}, &shown), 0);
  EXPECT_NE(shown.find("ServerVersion = 7.5.2"), std::string::npos) << shown;
}

TEST_F(BidiTest, AnUnreachableServerGivesTheConnectionErrorFile) {
  std::string out;
  EXPECT_EQ(RunProgram({kOrlixpde, "bidi", "fetch", "-d", kQueue, "--address", "127.0.0.1:1"}, &out), 1) << out;
  EXPECT_TRUE(std::filesystem::exists(ConnectionErrorFilePath(folders_.cache, kQueue)));
  EXPECT_FALSE(std::filesystem::exists(BidiDataFilePath(folders_.bidi, kQueue)));

  // A later fetch from a server that answers clears the error.
  ASSERT_EQ(RunProgram({kOrlixpde, "bidi", "fetch", "-d", kQueue, "--address", ServerAddress()}, &out), 0) << out;
  EXPECT_FALSE(std::filesystem::exists(ConnectionErrorFilePath(folders_.cache, kQueue)));
}

TEST_F(BidiTest, AddressListSavedThroughACommandJobIsReadBack) {
  ScopedDiagnosticCapture quiet;
  CupsHost host(kQueue);
  ScopedCurrentHost installed(host);
  {
    KAVTandemPrinterPList list;
    list.Add(kQueue, "print.example.com", true);
    list.AddDataBlob(kQueue, 2, 7, {"first", "zweite Zeile"});
    ASSERT_TRUE(list.Save()) << quiet.text();
  }
  KAVTandemPrinterPList again;
  EXPECT_TRUE(again.ReadSucceeded());
  EXPECT_EQ(again.Find(kQueue), "print.example.com");
  EXPECT_TRUE(again.getIPEnabled(kQueue));
  std::vector<std::string> lines;
  ASSERT_TRUE(again.GetDataBlob(kQueue, 7, &lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "zweite Zeile"}));
}

// The queue's command processor refuses a list above its limit for a
// section: the job still completes, and Save reports the list as not saved.
TEST_F(BidiTest, AddressListTheQueueRefusesIsNotReportedSaved) {
  ScopedDiagnosticCapture quiet;
  CupsHost host(kQueue);
  ScopedCurrentHost installed(host);
  {
    KAVTandemPrinterPList list;
    list.Add(kQueue, "kept.example.com", false);
    ASSERT_TRUE(list.Save()) << quiet.text();
  }
  KAVTandemPrinterPList list;
  list.AddDataBlob(kQueue, 300, 9, std::vector<std::string>(300, std::string(1000, 'w')));
  EXPECT_FALSE(list.Save());
  KAVTandemPrinterPList again;
  EXPECT_EQ(again.Find(kQueue), "kept.example.com");
  std::vector<std::string> lines;
  EXPECT_FALSE(again.GetDataBlob(kQueue, 9, &lines));
}

}  // namespace
}  // namespace orlix::cups_test
