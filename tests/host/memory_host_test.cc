/*
 * Tests of the in-memory host and of the flat PM* calls that reach its session, settings, printer
 * and page format through plain handles. The tests check the defaults, that sent commands are
 * recorded in call order whether or not they succeed, and that settings survive a round trip
 * through XML. They also check that unset printer values and null arguments give distinct status
 * codes without touching out-arguments. A ScopedCurrentHost swaps the process-wide CurrentHost for
 * one scope, and JoinFolder joins folder paths.
 */
#include "host/memory_host.h"

#include <gtest/gtest.h>

#include "host/host_calls.h"
#include "util/private_folder.h"

namespace orlix {
namespace {

TEST(MemoryHostTest, DefaultsSelectTheNewestReleaseAndStandardFolders) {
  MemoryHost host;
  // The default release is at least 9, and SetSystemMinorRelease replaces it, as shown by the
  // value 6 read back below.
  EXPECT_GE(host.SystemMinorRelease(), 9);
  EXPECT_EQ(host.CacheFolder(), "/var/cache/orlixpde/");
  // The process's private folder, never a shared one.
  EXPECT_EQ(host.TemporaryFolder(), ProcessPrivateFolder());
  EXPECT_TRUE(IsPrivateFolder(host.TemporaryFolder()));
  // GetPrinter returns the address of the host's own printer(), so a printer changed through
  // printer() is the same object the PM calls see.
  EXPECT_EQ(host.GetPrinter(), &host.printer());
  EXPECT_EQ(host.GetPageFormat()->Orientation(), kOrientationPortrait);
  host.SetSystemMinorRelease(6);
  EXPECT_EQ(host.SystemMinorRelease(), 6);
}

TEST(MemoryHostTest, RecordsEveryCommandInOrderIncludingFailedOnes) {
  MemoryHost host;
  PMPrinter printer = nullptr;
  ASSERT_EQ(PMSessionGetCurrentPrinter(host.GetPrintSession(), &printer), kHostOk);
  EXPECT_EQ(PMPrinterSendCommand(printer, "/tmp/a", "Command_PSTempFileName"), kHostOk);
  // After the send status is set to failed, the next send returns kHostFailed but is still
  // recorded. PMPrinterSendCommand takes the text before the title, while each SentCommand stores
  // the title first.
  host.printer().SetSendStatus(kHostFailed);
  EXPECT_EQ(PMPrinterSendCommand(printer, "<xml/>", "Command_WritePSTemp"), kHostFailed);
  const std::vector<SentCommand> expected = {{"Command_PSTempFileName", "/tmp/a"},
                                             {"Command_WritePSTemp", "<xml/>"}};
  EXPECT_EQ(host.SentCommands(), expected);
}

TEST(MemoryHostTest, SessionWithoutPrinterAnswersNotAvailable) {
  MemoryHost host;
  // With no current printer, the session call reports not available and leaves the out-argument
  // null; GetPrinter also returns null.
  host.session().SetCurrentPrinter(nullptr);
  PMPrinter printer = nullptr;
  EXPECT_EQ(PMSessionGetCurrentPrinter(host.GetPrintSession(), &printer), kHostNotAvailable);
  EXPECT_EQ(printer, nullptr);
  EXPECT_EQ(host.GetPrinter(), nullptr);
}

TEST(MemoryHostTest, SettingsComeBackAndSurviveXml) {
  MemoryHost host;
  PMPrintSettings settings = host.GetPrintSettings();
  const PlistValue tray("Tray2");
  ASSERT_EQ(PMPrintSettingsSetValue(settings, "InputSlot", &tray), kHostOk);
  const PlistValue feed(PlistArray{PlistValue("x"), PlistValue("Tray1")});
  ASSERT_EQ(PMPrintSettingsSetValue(settings, "com.apple.print.PrintSettings.PMPrimaryPaperFeed", &feed),
            kHostOk);

  PlistValue read;
  ASSERT_EQ(PMPrintSettingsGetValue(settings, "InputSlot", &read), kHostOk);
  EXPECT_EQ(read, tray);

  MemoryPrintSettings copy;
  // The copy is loaded from the host settings' XML and must produce an equal dictionary, including
  // the array value.
  ASSERT_TRUE(copy.LoadXml(host.settings().ToXml()));
  EXPECT_EQ(copy.CopyAsDictionary(), settings->CopyAsDictionary());
  // A plist whose root is an array is refused, and the copy keeps its two earlier entries.
  EXPECT_FALSE(copy.LoadXml("<plist><array/></plist>"));  // not a dictionary: unchanged
  EXPECT_EQ(copy.CopyAsDictionary()->size(), 2u);

  // Passing a null value removes the key, so a later get answers not available.
  ASSERT_EQ(PMPrintSettingsSetValue(settings, "InputSlot", nullptr), kHostOk);  // removes
  EXPECT_EQ(PMPrintSettingsGetValue(settings, "InputSlot", &read), kHostNotAvailable);
}

TEST(MemoryHostTest, PageFormatRefusesUnknownOrientations) {
  MemoryPageFormat format;
  EXPECT_TRUE(format.SetOrientation(kOrientationReverseLandscape));
  // 0 and 5 are refused, and the earlier reverse-landscape value stays, as PMGetOrientation then
  // shows.
  EXPECT_FALSE(format.SetOrientation(0));
  EXPECT_FALSE(format.SetOrientation(5));
  int orientation = 0;
  EXPECT_EQ(PMGetOrientation(&format, &orientation), kHostOk);
  EXPECT_EQ(orientation, kOrientationReverseLandscape);
}

TEST(MemoryHostTest, PrinterValuesThatAreNotSetAreNotAvailable) {
  MemoryPrinter printer;
  std::string text = "untouched";
  EXPECT_EQ(PMPrinterCopyDeviceURI(&printer, &text), kHostNotAvailable);
  EXPECT_EQ(PMPrinterGetMakeAndModelName(&printer, &text), kHostNotAvailable);
  EXPECT_EQ(PMPrinterCopyPPDPath(&printer, &text), kHostNotAvailable);
  // Each not-available answer left the out-string as it was.
  EXPECT_EQ(text, "untouched");
  printer.SetDeviceURI("ipp://server.example/printers/q");
  printer.SetState(kPrinterProcessing, "printing page 2");
  EXPECT_EQ(PMPrinterCopyDeviceURI(&printer, &text), kHostOk);
  EXPECT_EQ(text, "ipp://server.example/printers/q");
  int state = 0;
  EXPECT_EQ(PMPrinterGetState(&printer, &state), kHostOk);
  EXPECT_EQ(state, kPrinterProcessing);
  EXPECT_EQ(PMPrinterCopyState(&printer, &text), kHostOk);
  EXPECT_EQ(text, "printing page 2");
}

// Every flat call answers kHostBadArgument for a null object or out-argument.
TEST(HostCallsTest, NullArgumentsAreRefused) {
  MemoryHost host;
  PMPrintSettings settings = host.GetPrintSettings();
  PMPrinter printer = &host.printer();
  PlistValue value;
  PlistDictionary dict;
  std::string text;
  std::vector<Paper> papers;
  int number = 0;
  PMPrinter out_printer = nullptr;
  // Each of the 20 calls passes a null object or a null out-argument, and every one must answer
  // kHostBadArgument.
  const int results[] = {
      PMPrintSettingsGetValue(nullptr, "k", &value),
      PMPrintSettingsGetValue(settings, "k", nullptr),
      PMPrintSettingsSetValue(nullptr, "k", &value),
      PMPrintSettingsCopyAsDictionary(nullptr, &dict),
      PMPrintSettingsCopyAsDictionary(settings, nullptr),
      PMGetCopies(nullptr, &number),
      PMGetCopies(settings, nullptr),
      PMGetOrientation(nullptr, &number),
      PMSessionGetCurrentPrinter(nullptr, &out_printer),
      PMSessionGetCurrentPrinter(host.GetPrintSession(), nullptr),
      PMPrinterGetName(nullptr, &text),
      PMPrinterGetName(printer, nullptr),
      PMPrinterCopyDeviceURI(nullptr, &text),
      PMPrinterGetMakeAndModelName(nullptr, &text),
      PMPrinterCopyPPDPath(nullptr, &text),
      PMPrinterGetState(nullptr, &number),
      PMPrinterCopyState(nullptr, &text),
      PMPrinterGetPaperList(nullptr, &papers),
      PMPrinterGetPaperList(printer, nullptr),
      PMPrinterSendCommand(nullptr, "text", "title"),
  };
  for (std::size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], kHostBadArgument) << "call " << i;
  // The send with a null printer records nothing.
  EXPECT_TRUE(host.SentCommands().empty());
}

TEST(CurrentHostTest, InstallsAndRestores) {
  Host& embedded = CurrentHost();
  {
    MemoryHost mine;
    // While scope lives, CurrentHost is mine; leaving the block restores the host that was current
    // before.
    ScopedCurrentHost scope(mine);
    EXPECT_EQ(&CurrentHost(), &mine);
  }
  EXPECT_EQ(&CurrentHost(), &embedded);
}

TEST(CurrentHostTest, JoinFolderPutsOneSlashBetween) {
  // One slash is added only when the folder lacks a trailing slash, and a leading slash on the
  // name is dropped. An empty folder gives the name alone.
  EXPECT_EQ(JoinFolder("/var/cache/orlixpde/", "Orlix.temp"), "/var/cache/orlixpde/Orlix.temp");
  EXPECT_EQ(JoinFolder("/tmp", "Orlix.temp"), "/tmp/Orlix.temp");
  EXPECT_EQ(JoinFolder("/tmp/", "/x"), "/tmp/x");
  EXPECT_EQ(JoinFolder("", "x"), "x");
}

}  // namespace
}  // namespace orlix
