// Two-way communication: the waits for the server's files, the busy check,
// the address of a Bonjour queue and the printer-address dialog.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "panel/bonjour_module_controller.h"
#include "serverdata/server_data_fetch.h"
#include "panel/pde_data.h"
#include "panel_fixture.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "serverdata/command_job_seam.h"
#include "serverdata/published_server_data.h"
#include "serverdata/section_chunks.h"
#include "support/ppd_messages.h"

namespace orlix::testing {
namespace {

TEST(BonjourURL, Split) {
  struct Case {
    const char* url;
    const char* address;
  };
  const Case cases[] = {
      {"dnssd://Office%20Printer._ipp._tcp.local./?uuid=1", "Office Printer"},
      {"mdns://Lab._printer._tcp.local.", "Lab"},
      {"dnssd://Caf%C3%A9._pdl-datastream._tcp.local./", "Caf\xC3\xA9"},
      {"no-scheme-here", ""},
      {"://x._ipp._tcp.local.", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(OrlixFeaturesPDE::breakBonjourURLIntoMeaningFullItems(c.url), c.address) << c.url;
}

TEST(AddressDialog, AddressCheck) {
  using Check = BonjourModuleController::AddressCheck;
  struct Case {
    const char* address;
    Check verdict;
  };
  // The forms the queue's command processor takes, and only those.
  const Case cases[] = {{"192.168.10.4", Check::kValid},
                        {"print-01.example.com", Check::kValid},
                        {"printserver", Check::kValid},
                        {"10.0.0.1:631", Check::kValid},
                        {"127.0.0.1:24238", Check::kValid},
                        {"print-01.example.com:8631", Check::kValid},
                        {"[::1]:631", Check::kValid},
                        {"[fe80::1]", Check::kValid},
                        {"[2001:db8::7]:65535", Check::kValid},
                        {"", Check::kEmpty},
                        {"print_01", Check::kBadCharacter},
                        {"10.0.0 .1", Check::kBadCharacter},
                        {"10.0.0.1:", Check::kBadCharacter},
                        {"10.0.0.1:0", Check::kBadCharacter},
                        {"10.0.0.1:65536", Check::kBadCharacter},
                        {"10.0.0.1:63a", Check::kBadCharacter},
                        {"10.0.0.1:631:1", Check::kBadCharacter},
                        {"fe80::1", Check::kBadCharacter},
                        {"[fe80::1", Check::kBadCharacter},
                        {"[fe80::g]:631", Check::kBadCharacter},
                        {"[::1]631", Check::kBadCharacter},
                        {"-host", Check::kBadCharacter},
                        {".host", Check::kBadCharacter},
                        {"host/ipp", Check::kBadCharacter},
                        {"user@host", Check::kBadCharacter},
                        {"ipp://host", Check::kBadCharacter}};
  for (const Case& c : cases) {
    EXPECT_EQ(BonjourModuleController::CheckAddress(c.address), c.verdict) << c.address;
    // The same verdict as the command processor's own reading.
    ParsedAddress parsed;
    EXPECT_EQ(ParseServerAddress(c.address, &parsed), c.verdict == Check::kValid) << c.address;
  }
  EXPECT_EQ(BonjourModuleController::WithoutServiceSuffix("Lab._printer._tcp.local."), "Lab");
  EXPECT_EQ(BonjourModuleController::WithoutServiceSuffix("10.0.0.1"), "10.0.0.1");
}

// The window system delivers the user's actions with whatever host was
// installed last (an app or a dialog installs its host only while it calls
// the panel): the panel's own host must receive what the actions send.
TEST_F(PanelTest, ActionsReachThePanelsOwnHostWhateverHostIsInstalled) {
  SetPrinterAddressBookFactory(nullptr);  // the list the queue keeps
  SetCommandJobWait([](const char*) { return CommandJobEnd::kCompleted; });
  struct WaitReset {
    ~WaitReset() { SetCommandJobWait(nullptr); }
  } reset_wait;
  ASSERT_NE(Open(), nullptr);
  host_.printer().ClearCommands();
  MemoryHost elsewhere;
  ScopedCurrentHost installed(elsewhere);
  view_.Script(PanelWindow::kAddressDialog, [](ScriptedPanelView& v, PanelEvents& e) {
    v.SetFieldText(PanelField::kAddressDialogAddress, "10.20.30.41");
    e.OnAddressOKClicked();
  });
  view_.events()->OnConfigureAddressClicked();
  EXPECT_EQ(view_.FieldText(PanelField::kPrinterAddress), "10.20.30.41");
  bool stored = false;
  for (const std::string& title : CommandTitles()) stored = stored || title.rfind("Command_KAVPrefs", 0) == 0;
  EXPECT_TRUE(stored) << "the address list went to another host";
  EXPECT_TRUE(elsewhere.SentCommands().empty());
}

TEST_F(PanelTest, AddressDialogChecksAndRemembers) {
  ASSERT_NE(Open(), nullptr);
  BonjourModuleController& dialog = *panel_->addressDialog();
  // With two-way off any address passes validation, an empty one too.
  view_.SetAddressBidiChecked(false);
  view_.SetFieldText(PanelField::kAddressDialogAddress, "");
  EXPECT_TRUE(dialog.validatePrinterAddress());

  // OK with a bad address keeps the dialog open with a sheet; then a good one.
  view_.Script(PanelWindow::kAddressDialog, [](ScriptedPanelView& v, PanelEvents& e) {
    v.SetFieldText(PanelField::kAddressDialogAddress, "bad_name");
    e.OnAddressBidiClicked(true);
    e.OnAddressOKClicked();
  });
  view_.Script(PanelWindow::kAddressDialog, [](ScriptedPanelView& v, PanelEvents& e) {
    v.SetFieldText(PanelField::kAddressDialogAddress, "10.20.30.40");
    e.OnAddressOKClicked();
  });
  view_.events()->OnConfigureAddressClicked();
  ASSERT_EQ(view_.alerts().size(), 1u);
  EXPECT_EQ(view_.alerts()[0].title.key, "INVALID_IP_ADDRESS");
  EXPECT_EQ(view_.alerts()[0].presentation, AlertPresentation::kSheet);
  EXPECT_EQ(view_.FieldText(PanelField::kPrinterAddress), "10.20.30.40");
  bool bidi = false;
  EXPECT_EQ(panel_->GetPDEDataPtr()->GetTandemPrinterAddress(&bidi), "10.20.30.40");
  EXPECT_TRUE(bidi);
  EXPECT_FALSE(view_.IsWindowOpen(PanelWindow::kAddressDialog));

  // Two-way off from the check box greys the fields and is remembered.
  view_.events()->OnAddressBidiClicked(false);
  EXPECT_FALSE(panel_->GetPDEDataPtr()->isBIDIEnabled());
  EXPECT_TRUE(view_.FieldGreyed(PanelField::kAddressDialogAddress));
}

TEST_F(PanelTest, BrowseTableSortsAndToggles) {
  ASSERT_NE(Open(), nullptr);
  BonjourModuleController& dialog = *panel_->addressDialog();
  dialog.SetBrowseList({{"beta", "10"}, {"Alpha", "9"}, {"gamma", "100"}});
  dialog.SortBy(BrowseColumn::kName);
  EXPECT_EQ(view_.browse_rows()[0].name, "Alpha");
  dialog.SortBy(BrowseColumn::kName);
  EXPECT_EQ(view_.browse_rows()[0].name, "gamma");
  EXPECT_FALSE(view_.sort_indicator().ascending);
  dialog.SortBy(BrowseColumn::kAddresses);
  EXPECT_EQ(view_.browse_rows()[0].address, "9");  // numbers, not text
  EXPECT_EQ(view_.browse_rows()[2].address, "100");
}

TEST_F(PanelTest, BidiDataWaits) {
  ASSERT_NE(Open(), nullptr);
  PanelState().sessionPDEPath = dir_ + "/";
  PanelState().sessionQueueName = "";
  panel_->fillBidiFilePaths();
  // An empty queue name: the file is the folder followed by ".bididata".
  EXPECT_EQ(PanelState().bididataFilePath, dir_ + "/.bididata");
  EXPECT_FALSE(panel_->readBidiData());
  EXPECT_EQ(panel_->getBidiDataCopy(), "");

  // The request for the server's data cannot be sent and no data comes: the
  // full properties report an unusable address (two-way on).
  host_.printer().SetSendStatus(kHostFailed);
  panel_->GetPDEDataPtr()->SetTandemPrinterAddress("10.9.9.9", true);
  panel_->launchFullProperties();
  EXPECT_EQ(view_.AlertTitleKeys(), (std::vector<std::string>{"INVALID_IP_ADDRESS"}));
}

// Opening the full properties with two-way on asks the queue for the print
// server's data and opens the window on what it answered.
TEST_F(PanelTest, FullPropertiesAskTheQueueForTheServersData) {
  PluginFolderIsTestFolder();
  ASSERT_NE(Open(), nullptr);
  TwoWayOn("10.1.1.1");
  RecordWindows();
  AnswerServerDataRequests("VXTrayInfo0000: fresh\n");
  host_.printer().ClearCommands();
  panel_->launchFullProperties();

  ASSERT_FALSE(CommandTitles().empty());
  EXPECT_EQ(CommandTitles()[0], "Command_UpdateCommands");
  const std::string text = host_.SentCommands()[0].text;
  EXPECT_EQ(text, panel_->randomStringForBIDIFile() + "::DELIMIT::10.1.1.1::DELIMIT::" +
                      panel_->GetPDEDataPtr()->ppdCopyPath());
  EXPECT_EQ(panel_->getBidiDataCopy(), "VXTrayInfo0000: fresh\n");
  EXPECT_EQ(windows_, (std::vector<std::string>{"1"}));
  EXPECT_TRUE(view_.AlertTitleKeys().empty());
}

// Files an earlier request left behind do not answer this one.
TEST_F(PanelTest, FilesOfAnEarlierRequestDoNotCount) {
  PluginFolderIsTestFolder();
  ASSERT_NE(Open(), nullptr);
  panel_->GetPDEDataPtr()->SetTandemPrinterAddress("10.1.1.1", true);
  panel_->fillPDEInstallPath();
  panel_->fillBidiFilePaths();
  const std::string errorFile = dir_ + "/ConnectionErrorInfoFile" + PanelState().sessionQueueName + ".txt";
  const std::string dataFile = PanelState().bididataFilePath;
  WriteText(errorFile, "an old failure\n");
  WriteText(dataFile, "VXTrayInfo0000: stale\n");
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, errorFile.c_str(), old, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, dataFile.c_str(), old, 0), 0);

  // Nothing new comes: no answer, whatever lies there.
  EXPECT_EQ(panel_->RequestServerData(), OrlixFeaturesPDE::ServerDataAnswer::kNoAnswer);
  // The processor writes fresh data (and the old error file stays).
  AnswerServerDataRequests("VXTrayInfo0000: fresh\n");
  EXPECT_EQ(panel_->RequestServerData(), OrlixFeaturesPDE::ServerDataAnswer::kData);
  ::utimensat(AT_FDCWD, dataFile.c_str(), old, 0);
  // The server cannot be reached: the fresh error file answers, the old
  // data file does not.
  AnswerServerDataRequests("");
  EXPECT_EQ(panel_->RequestServerData(), OrlixFeaturesPDE::ServerDataAnswer::kUnreachable);
  EXPECT_TRUE(view_.AlertTitleKeys().empty());  // the request itself shows nothing
}

// An unreachable server: the two-way error alert. Continue opens the window
// without two-way and leaves two-way off; Cancel opens nothing.
TEST_F(PanelTest, UnreachableServerOffersToGoOnWithoutTwoWay) {
  struct Case {
    const char* name;
    int answer;  // 0 Continue, 1 Cancel
    std::vector<std::string> windows;  // the bidi field of each window opened
    bool twoWayAfter;
  };
  const Case cases[] = {
      {"continue", 0, {"0"}, false},
      {"cancel", 1, {}, true},
  };
  PluginFolderIsTestFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel_.reset();
    view_.ClearAlerts();
    ASSERT_NE(Open(), nullptr);
    TwoWayOn("10.1.1.1");
    RecordWindows();
    AnswerServerDataRequests("");
    view_.QueueAlertAnswer(c.answer);
    panel_->launchFullProperties();
    EXPECT_EQ(view_.AlertTitleKeys(), (std::vector<std::string>{"BIDI_SPOOLER_DELAY_S"}));
    EXPECT_EQ(windows_, c.windows);
    EXPECT_EQ(panel_->GetPDEDataPtr()->isBIDIEnabled(), c.twoWayAfter);
    if (!c.twoWayAfter) {
      EXPECT_FALSE(panel_->addressDialog()->isBIDIEnabled());
    }
    ::unlink((dir_ + "/ConnectionErrorInfoFile" + PanelState().sessionQueueName + ".txt").c_str());
  }
}

// With two-way off nothing is asked and nothing is waited for.
TEST_F(PanelTest, FullPropertiesWithoutTwoWayDoNotWait) {
  ASSERT_NE(Open(), nullptr);
  panel_->GetPDEDataPtr()->SetTandemPrinterAddress("10.1.1.1", false);
  RecordWindows();
  PanelWaitBounds slow = ShortPanelWaits();
  slow.bidiFileIntervalMs = 1000;  // a wait would show in the time taken
  ScopedPanelWaits waits(slow);
  host_.printer().ClearCommands();
  const auto start = std::chrono::steady_clock::now();
  panel_->launchFullProperties();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(windows_, (std::vector<std::string>{"0"}));
  EXPECT_TRUE(CommandTitles().empty());
  EXPECT_TRUE(view_.AlertTitleKeys().empty());
}

TEST_F(PanelTest, ConnectionErrorFileWait) {
  ASSERT_NE(Open(), nullptr);
  const std::string target = dir_ + "/answer.txt";
  // Nothing comes: the wait runs out and shows the two-way error alert.
  EXPECT_FALSE(panel_->WaitForFileToBeCreated("orlix", target));
  EXPECT_EQ(view_.AlertTitleKeys(), (std::vector<std::string>{"BIDI_SPOOLER_DELAY_S"}));
  // The answer is there.
  WriteText(target, "x");
  EXPECT_TRUE(panel_->WaitForFileToBeCreated("orlix", target));
  // The connection-error file wins.
  WriteText(dir_ + "/ConnectionErrorInfoFileorlix.txt", "down");
  EXPECT_FALSE(panel_->WaitForFileToBeCreated("orlix", target));
}

TEST_F(PanelTest, BusyPrinter) {
  ASSERT_NE(Open(), nullptr);
  host_.printer().SetState(kPrinterIdle);
  EXPECT_FALSE(panel_->isPrinterBusyWithPrinting());
  host_.printer().SetState(kPrinterProcessing, "printing page 3");
  view_.QueueAlertAnswer(1);
  EXPECT_TRUE(panel_->isPrinterBusyWithPrinting());
  EXPECT_EQ(view_.AlertTitleKeys(), (std::vector<std::string>{"BIDI_SPOOLER_DELAY_S"}));
  // Processing without a message: polled, and still processing in the end.
  host_.printer().SetState(kPrinterProcessing, "");
  EXPECT_TRUE(panel_->isPrinterBusyWithPrinting());
}

TEST_F(PanelTest, BonjourQueueTakesItsInstanceNameAsAddress) {
  host_.printer().SetDeviceURI("mdns://Office%20Printer._ipp._tcp.local./?uuid=42");
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(panel_->isBonjourPrinter());
  EXPECT_EQ(panel_->GetPDEDataPtr()->addressBook()->Find("Orlix"), "Office Printer");
}

TEST_F(PanelTest, NewAddressForgetsTheServerPreset) {
  PluginFolderIsTestFolder();
  ASSERT_NE(Open(), nullptr);
  PanelState().sessionQueueName = "orlix";
  AnswerServerDataRequests("VXTrayInfo0000: abc\n");
  TwoWayOn("10.1.1.1");
  PPDXJobNote* note = panel_->GetUI_PanelPtr()->EnsureJobNote("*PresetName");
  ASSERT_NE(note, nullptr);
  note->SetNotes("Brochure");
  RecordWindows();
  panel_->launchFullProperties();
  EXPECT_EQ(windows_.size(), 1u);
  EXPECT_EQ(note->CopyNotes(), "Brochure");  // the first opening never forgets
  EXPECT_FALSE(panel_->randomStringForBIDIFile().empty());
  view_.SetFieldText(PanelField::kPrinterAddress, "10.2.2.2");
  panel_->launchFullProperties();
  EXPECT_EQ(note->CopyNotes(), "");
  EXPECT_EQ(PanelState().previousIP, "10.2.2.2");
}

// With two-way off, saving and closing the dialog keep the address
// remembered for the queue (it comes back when two-way is turned on again),
// whether the panel's address field shows it or was left empty.
TEST_F(PanelTest, SaveWithTwoWayOffKeepsTheRememberedAddress) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(panel_->GetPDEDataPtr()->SetTandemPrinterAddress("server.example", false));
  // The next dialog, in a new window, shows the remembered address.
  view_.SetFieldText(PanelField::kPrinterAddress, "");
  ASSERT_NE(Open(), nullptr);
  PDEData& data = *panel_->GetPDEDataPtr();
  ASSERT_EQ(view_.FieldText(PanelField::kPrinterAddress), "server.example");
  view_.SetAddressBidiChecked(false);
  ASSERT_TRUE(panel_->saveValuesAndReturnError());
  panel_->printWindowWillClose(false);
  bool bidi = true;
  EXPECT_EQ(data.GetTandemPrinterAddress(&bidi), "server.example");
  EXPECT_FALSE(bidi);
  // A field left empty is no new address either.
  view_.SetFieldText(PanelField::kPrinterAddress, "");
  ASSERT_TRUE(panel_->saveValuesAndReturnError());
  panel_->printWindowWillClose(false);
  bidi = true;
  EXPECT_EQ(data.GetTandemPrinterAddress(&bidi), "server.example");
  EXPECT_FALSE(bidi);
  // A field the user filled is still what is remembered.
  view_.SetFieldText(PanelField::kPrinterAddress, "10.9.9.9");
  ASSERT_TRUE(panel_->saveValuesAndReturnError());
  EXPECT_EQ(data.GetTandemPrinterAddress(&bidi), "10.9.9.9");
}

TEST_F(PanelTest, QueueNameComesFromTheLinkOrElseThePrinter) {
  struct Case {
    const char* printer;
    const char* link;  // the PPD reached through a link of this name, or a plain file
    const char* queue;
  };
  const Case cases[] = {
      {"Orlix", nullptr, "Orlix"},           // a CUPS host hands out a plain copy
      {"Office/duplex", nullptr, "Office"},  // an instance prints on its queue
      {"Orlix", "Lobby.ppd", "orlix"},       // a link names the queue by its target
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    panel_.reset();
    ResetPanelState();
    PanelState().sessionQueueName = "stale";
    std::string ppd = ppd_path_;
    if (c.link) {
      ppd = dir_ + "/" + c.link;
      ASSERT_EQ(::symlink(ppd_path_.c_str(), ppd.c_str()), 0);
    }
    host_.printer().SetName(c.printer);
    host_.printer().SetPPDPath(ppd);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(PanelState().sessionQueueName, c.queue);
  }
}

TEST_F(PanelTest, FullPropertiesFindTheQueuesDataBehindAPlainPPD) {
  PluginFolderIsTestFolder();
  ASSERT_NE(Open(), nullptr);
  AnswerServerDataRequests("VXTrayInfo0000: abc\n");
  TwoWayOn("10.1.1.1");
  RecordWindows();
  panel_->launchFullProperties();
  EXPECT_EQ(PanelState().bididataFilePath, dir_ + "/Orlix.bididata");
  EXPECT_NE(panel_->getBidiDataCopy(), "");
  EXPECT_EQ(windows_.size(), 1u);
  EXPECT_TRUE(view_.AlertTitleKeys().empty());
}

// A desktop that reaches the queue over the network: the queue's command
// processor writes into the print server's folders, never into this
// machine's; its answer comes through the queue's PPD.
struct PublishedAnswers {
  std::vector<PublishedServerData> script;  // one per probe; the last repeats
  std::vector<std::string> ids;             // the ids asked about
};
PublishedAnswers& Published() {
  static PublishedAnswers answers;
  return answers;
}
PublishedServerData ScriptedProbe(const std::string&, std::string_view id) {
  PublishedAnswers& p = Published();
  p.ids.emplace_back(id);
  return p.script[std::min(p.ids.size(), p.script.size()) - 1];
}

TEST_F(PanelTest, AnswersPublishedInThePPDReachADesktopWithoutTheServersFolders) {
  using State = PublishedServerData::State;
  struct Case {
    const char* name;
    std::vector<PublishedServerData> script;
    std::vector<std::string> windows;
    std::vector<std::string> alerts;
    std::string data;
  };
  const Case cases[] = {
      {"data", {{State::kPending, ""}, {State::kData, "VXTrayInfo0000: remote\r\nVXTrayInfo0001: "}},
       {"1"}, {}, "VXTrayInfo0000: remote\nVXTrayInfo0001: \n"},
      // Told at once, not after the whole wait; Cancel opens nothing.
      {"unreachable", {{State::kPending, ""}, {State::kError, "connection refused"}},
       {}, {"BIDI_SPOOLER_DELAY_S"}, ""},
  };
  PluginFolderIsTestFolder();
  struct ProbeInstalled {
    ProbeInstalled() { SetPublishedServerDataProbe(ScriptedProbe); }
    ~ProbeInstalled() { SetPublishedServerDataProbe(nullptr); }
  } installed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel_.reset();
    view_.ClearAlerts();
    ASSERT_NE(Open(), nullptr);
    TwoWayOn("10.1.1.1");
    RecordWindows();
    host_.printer().SetCommandHandler([](const SentCommand&) {});  // nothing lands here
    Published() = {c.script, {}};
    view_.QueueAlertAnswer(1);
    panel_->launchFullProperties();
    EXPECT_EQ(Published().ids, std::vector<std::string>(2, panel_->randomStringForBIDIFile()));
    EXPECT_EQ(windows_, c.windows);
    EXPECT_EQ(view_.AlertTitleKeys(), c.alerts);
    EXPECT_EQ(panel_->getBidiDataCopy(), c.data);
    EXPECT_FALSE(std::filesystem::exists(PanelState().bididataFilePath));
  }
}

// With two-way off and no file of this machine's, the data the queue last
// published in its PPD opens the window.
TEST_F(PanelTest, WithoutTwoWayTheLastPublishedDataIsRead) {
  PluginFolderIsTestFolder();
  std::string ppd = ReadText(ppd_path_);
  const std::string data = "VXTrayInfo0000: published\n";
  const std::size_t first = ppd.find('\n') + 1;
  ppd.insert(first, testsupport::PpdLinesFromMessages(
                        FormatPpdUpdateMessages(kPublishedDataSection, EncodeSectionChunks(data))));
  WriteText(ppd_path_, ppd);
  ASSERT_NE(Open(), nullptr);
  panel_->GetPDEDataPtr()->SetTandemPrinterAddress("10.1.1.1", false);
  RecordWindows();
  panel_->launchFullProperties();
  EXPECT_EQ(panel_->getBidiDataCopy(), data);
  EXPECT_EQ(windows_, (std::vector<std::string>{"0"}));
}

}  // namespace
}  // namespace orlix::testing
