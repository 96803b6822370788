// Two-way data through the real print path: the queue's command processor
// fetches from the print server stand-in, the JP callbacks serve what it
// reported; an unreachable server gives the connection-error file; the
// printer-address list survives a round trip through the queue's PPD.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "connectivity/kav_tandem_printer_plist.h"
#include "cups_sandbox_env.h"
#include "host/cups/cups_host.h"
#include "jobticket/kav_job_ticket.h"
#include "serverdata/diagnostics.h"
#include "serverdata/job_completion.h"
#include "serverdata/ppd_msg_hdlr.h"
#include "serverdata/jp_callbacks.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/server_data_fetch.h"
#include "serverdata/shared_memory_list.h"
#include "serverdata/wide_text.h"
#include "util/queue_folders.h"
#include "../support/other_user.h"

namespace orlix::cups_test {

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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

// A failed fetch keeps the last good data, names the cause at once and
// never reports success.
TEST_F(BidiTest, AnUnreachableServerKeepsTheLastGoodDataAndSaysWhy) {
  std::string out;
  ASSERT_EQ(RunProgram({kOrlixpde, "bidi", "fetch", "-d", kQueue, "--address", ServerAddress()}, &out), 0) << out;
  const std::string good = ReadText(BidiDataFilePath(folders_.bidi, kQueue));
  ASSERT_FALSE(good.empty());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunProgram({kOrlixpde, "bidi", "fetch", "-d", kQueue, "--address", "127.0.0.1:1"}, &out), 1) << out;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_NE(out.find("refused"), std::string::npos) << out;
  EXPECT_EQ(out.find("Success"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(ConnectionErrorFilePath(folders_.cache, kQueue)));
  EXPECT_EQ(ReadText(BidiDataFilePath(folders_.bidi, kQueue)), good);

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

// Two local accounts on one queue, through the real print system.
class QueueDataTwoUsersTest : public BidiTest {
 protected:
  void SetUp() override {
    BidiTest::SetUp();
    if (IsSkipped()) return;
    alice_ = testsupport::TestUser("orlixtest-a");
    bob_ = testsupport::TestUser("orlixtest-b");
    if (!alice_ || !bob_) GTEST_SKIP() << "needs root to run as two local users";
    // Read from the file: a connection of this process to the print system
    // would be inherited by the users' processes and speak for root.
    const char* root = std::getenv("CUPS_SERVERROOT");
    saved_list_ = CPPDMsgHdlr(std::string(root ? root : "") + "/ppd/" + kQueue + ".ppd", "DriverPreference")
                      .GetCStringData();
  }
  // The queue's address list goes back as it was, for the tests after.
  void TearDown() override {
    if (IsSkipped()) return;
    CupsPrinter printer(kQueue);
    const std::string title = KAVJobTicket::CreateRandomFileName("Command_KAVPrefs", nullptr);
    const std::string list = saved_list_.empty() ? ToPlistXml(PlistValue(PlistArray{})) : saved_list_;
    ASSERT_EQ(printer.SendCommand(list, title), kHostOk);
    EXPECT_TRUE(isJobComple(title.c_str()));
  }
  std::optional<testsupport::LocalUser> alice_, bob_;
  const testsupport::LocalUser root_{"root", 0, 0};
  std::string saved_list_;
};

// Both read the list, then both store at the same moment, each a change of
// their own: the queue keeps both.
TEST_F(QueueDataTwoUsersTest, StoringTheAddressListAtOnceKeepsBothChanges) {
  const std::string server = ServerAddress();
  ASSERT_EQ(testsupport::RunAs(root_, [&] {
              CupsHost host(kQueue);
              ScopedCurrentHost installed(host);
              KAVTandemPrinterPList list;
              list.Add(kQueue, server, true);
              list.AddDataBlob(kQueue, 1, 1, {"shortcuts v1"});
              list.AddDataBlob(kQueue, 1, 2, {"watermarks v1"});
              return list.Save() ? 0 : 1;
            }),
            0);
  int gun[2];
  ASSERT_EQ(::pipe(gun), 0);
  auto store = [&](const testsupport::LocalUser& user, int block, const std::string& line) {
    return testsupport::StartAs(user, [&, block, line] {
      ::close(gun[1]);
      cupsSetServer(std::getenv("CUPS_SERVER"));  // a connection of this user's own
      CupsHost host(kQueue);
      ScopedCurrentHost installed(host);
      KAVTandemPrinterPList list;
      if (!list.ReadSucceeded()) return 2;
      list.AddDataBlob(kQueue, 1, block, {line});
      char go = 0;
      if (::read(gun[0], &go, 1) < 0) return 3;  // both have read the list: now store
      return list.Save() ? 0 : 1;
    });
  };
  const pid_t a = store(*alice_, 1, "alice's shortcuts");
  const pid_t b = store(*bob_, 2, "bob's watermarks");
  ::sleep(2);  // both have read what the queue holds
  ::close(gun[0]);
  ::close(gun[1]);  // the starting gun: both reads return at once
  EXPECT_EQ(testsupport::FinishAs(a), 0);
  EXPECT_EQ(testsupport::FinishAs(b), 0);

  ScopedDiagnosticCapture quiet;
  CupsHost host(kQueue);
  ScopedCurrentHost installed(host);
  KAVTandemPrinterPList stored;
  std::vector<std::string> shortcuts, watermarks;
  ASSERT_TRUE(stored.GetDataBlob(kQueue, 1, &shortcuts));
  ASSERT_TRUE(stored.GetDataBlob(kQueue, 2, &watermarks));
  EXPECT_EQ(shortcuts, std::vector<std::string>{"alice's shortcuts"});
  EXPECT_EQ(watermarks, std::vector<std::string>{"bob's watermarks"});
}

// An ordinary user may fetch from the queue's own server but neither delete
// the queue's server data nor replace it with another server's answer.
TEST_F(QueueDataTwoUsersTest, AUserMayNotDeleteOrRedirectTheQueuesServerData) {
  std::string out;
  ASSERT_EQ(RunProgram({kOrlixpde, "bidi", "fetch", "-d", kQueue, "--address", ServerAddress()}, &out), 0) << out;
  const std::string good = ReadText(BidiDataFilePath(folders_.bidi, kQueue));
  ASSERT_FALSE(good.empty());
  const std::string server = ServerAddress();
  EXPECT_EQ(testsupport::RunAs(*alice_, [&] {
              cupsSetServer(std::getenv("CUPS_SERVER"));  // a connection of this user's own
              CupsPrinter printer(kQueue);
              if (printer.SendCommand("", "Command_DeleteUpdateFiles") != kHostOk) return 1;
              const int job = printer.LastJobId();
              for (int i = 0; i < 100 && JobMessage(job).find("may not") == std::string::npos; ++i) ::usleep(50000);
              if (JobMessage(job).find("administrator") == std::string::npos) return 2;
              std::string said;
              if (RunProgram({kOrlixpde, "bidi", "fetch", "-d", kQueue, "--address", "192.0.2.1"}, &said) != 1) return 3;
              if (said.find("administrator") == std::string::npos) return 4;
              return RunProgram({kOrlixpde, "bidi", "fetch", "-d", kQueue, "--address", server}) == 0 ? 0 : 5;
            }),
            0);
  EXPECT_TRUE(std::filesystem::exists(BidiDataFilePath(folders_.bidi, kQueue)));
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
