// Command jobs through the real cupsd: the queue's command processor answers
// them, the scheduler writes the answer into the queue's PPD, and the panel's
// wait (isJobComple) sees the job end.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "cups_sandbox_env.h"
#include "host/cups/cups_host.h"
#include "filters/command_request.h"
#include "filters/ticket_command.h"
#include "filters/ticket_lookup.h"
#include "jobticket/injection_site.h"
#include "jobticket/kav_job_ticket.h"
#include "util/log.h"
#include "serverdata/command_job_seam.h"
#include "serverdata/job_completion.h"
#include "serverdata/ppd_msg_hdlr.h"

namespace orlix::cups_test {
namespace {

class CommandJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SandboxRunning()) GTEST_SKIP() << "the CUPS sandbox does not run here";
  }
  ScopedLogCapture log_;
};

TEST_F(CommandJobTest, SectionIsReadBackFromTheQueuesPPD) {
  CupsPrinter printer(kQueue);
  const std::string title = KAVJobTicket::CreateRandomFileName("Command_PRINTERLOCALPRESETS", nullptr);
  std::string text = "<plist><dict><key>10.0.0.5</key><string>\"Orlix\" 7500</string></dict></plist>\n";
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i * 7919) + "\n";
  ASSERT_EQ(printer.SendCommand(text, title), kHostOk);
  ASSERT_TRUE(isJobComple(title.c_str())) << ::testing::PrintToString(log_.sink().Lines());
  // The wait logs when it found the job and when it ended, not every poll.
  std::vector<std::string> about;
  for (const std::string& line : log_.sink().Lines())
    if (line.find(title) != std::string::npos) about.push_back(line);
  ASSERT_EQ(about.size(), 2u) << ::testing::PrintToString(about);
  EXPECT_NE(about[1].find("completed on " + std::string(kQueue)), std::string::npos) << about[1];
  const std::string ppd = DestinationPPDPath();
  ASSERT_FALSE(ppd.empty());
  CPPDMsgHdlr section(ppd, "LocalJPPresets");
  EXPECT_EQ(section.GetCStringData(), text);

  // The queue still works: a second command replaces the section.
  const std::string again = KAVJobTicket::CreateRandomFileName("Command_PRINTERLOCALPRESETS", nullptr);
  ASSERT_EQ(printer.SendCommand("short", again), kHostOk);
  ASSERT_TRUE(isJobComple(again.c_str()));
  EXPECT_EQ(CPPDMsgHdlr(DestinationPPDPath(), "LocalJPPresets").GetCStringData(), "short");
  EXPECT_EQ(printer.State(), kPrinterIdle);
}

TEST_F(CommandJobTest, CancelledJobEndsTheWaitAtOnce) {
  const std::string title = KAVJobTicket::CreateRandomFileName("Command_KAVPrefs", nullptr);
  cups_option_t* options = nullptr;
  const int count = cupsAddOption("job-hold-until", "indefinite", 0, &options);
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, kQueue, title.c_str(), count, options);
  cupsFreeOptions(count, options);
  ASSERT_GT(job, 0);
  ASSERT_EQ(cupsCancelJob2(CUPS_HTTP_DEFAULT, kQueue, job, 0), IPP_STATUS_OK);
  const std::string before = DestinationPPDPath();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(isJobComple(title.c_str()));
  EXPECT_TRUE(log_.sink().Contains("not completed")) << ::testing::PrintToString(log_.sink().Lines());
  // Not the 36 s of a wait that runs out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(DestinationPPDPath(), before);
}

TEST_F(CommandJobTest, BadCommandsStopNoQueueAndOnlyAnUnwrittenTicketFailsItsJob) {
  CupsPrinter printer(kQueue);
  struct Case {
    std::string title;
    std::string text;
    int state;  // the job's end
  };
  const Case cases[] = {
      {"Command_Unknown", "x", IPP_JSTATE_COMPLETED},
      // The old announcement of a ticket path: accepted, does nothing.
      {"Command_PSTempFileName", "/etc/../etc/passwd", IPP_JSTATE_COMPLETED},
      {"Command_LocaleCode", "en\"US", IPP_JSTATE_COMPLETED},
      {"Command_KAVPrefs", std::string(300 * 1024, 'x'), IPP_JSTATE_COMPLETED},
      // A ticket that was not written fails its job: its client must not print.
      {"Command_WritePSTemp", "<plist>", IPP_JSTATE_STOPPED},
      {"Command_WritePSTemp" + NewUUIDString(), "<plist>", IPP_JSTATE_STOPPED},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(printer.SendCommand(c.text, c.title), kHostOk) << c.title;
    const int job = printer.LastJobId();
    EXPECT_EQ(WaitForJobState(job), c.state) << c.title;
    // The refusal is in the job's log (an accepted command's INFO line is
    // not kept once the job completed).
    if (c.title != "Command_PSTempFileName") {
      EXPECT_NE(JobMessage(job).find("Command_"), std::string::npos) << c.title << ": " << JobMessage(job);
    }
    if (c.state != IPP_JSTATE_COMPLETED) {
      // The client's wait names the failure, and cancels the stopped job.
      const std::string why = printer.WaitForCommand(c.title, std::chrono::seconds(10), {});
      EXPECT_NE(why.find("stopped"), std::string::npos) << why;
      EXPECT_EQ(WaitForJobState(job), IPP_JSTATE_CANCELED) << c.title;
    }
  }
  EXPECT_EQ(printer.State(), kPrinterIdle);
}

// The program the queue names answers the ticket's command itself and hands
// every other command to the full processor installed beside it: a language
// and a section reach it through the scheduler and are answered, and a
// ticket is written in the same queue between them.
TEST_F(CommandJobTest, CommandsOtherThanTheTicketReachTheFullProcessor) {
  CupsPrinter printer(kQueue);
  const std::string locale_file = std::string(std::getenv("ORLIXPDE_STATE_DIR")) + "/bidi/" + kQueue + ".locale";
  const std::string before = ReadFile(locale_file);
  const std::string language = before == "de\n" ? "fr" : "de";
  const std::string title = KAVJobTicket::CreateRandomFileName("Command_LocaleCode", nullptr);
  ASSERT_EQ(printer.SendCommand(language, title), kHostOk);
  const CommandJobResult answered = WaitForCommandJobResult(title.c_str(), JobCompletionTiming{});
  EXPECT_EQ(answered.end, CommandJobEnd::kCompleted) << answered.message;
  EXPECT_EQ(ReadFile(locale_file), language + "\n");

  const std::string id = NewUUIDString();
  ASSERT_EQ(printer.SendCommand(TicketXml({{kSiteFeature, "(x) pop"}}), "Command_WritePSTemp" + id), kHostOk);
  EXPECT_EQ(WaitForCommandJobResult(("Command_WritePSTemp" + id).c_str(), JobCompletionTiming{}).end,
            CommandJobEnd::kCompleted);
  // Not left for a day: the empty text discards it.
  ASSERT_EQ(printer.SendCommand(std::string(kEmptyCommandText, 1), "Command_WritePSTemp" + id), kHostOk);

  const std::string section = KAVJobTicket::CreateRandomFileName("Command_PRINTERLOCALPRESETS", nullptr);
  ASSERT_EQ(printer.SendCommand("answered by the full processor", section), kHostOk);
  ASSERT_TRUE(isJobComple(section.c_str()));
  EXPECT_EQ(CPPDMsgHdlr(DestinationPPDPath(), "LocalJPPresets").GetCStringData(), "answered by the full processor");

  // The queue's language as it was ("en" stands for none).
  const std::string back = KAVJobTicket::CreateRandomFileName("Command_LocaleCode", nullptr);
  ASSERT_EQ(printer.SendCommand(before.empty() ? std::string("en") : before, back), kHostOk);
  EXPECT_TRUE(isJobComple(back.c_str()));
}

// The print goes on as soon as the command processor says the ticket is
// written, before the job ends (the queue's backend still runs): the
// ticket is on disk by then; a ticket the processor refused still fails the
// wait, whatever its message.
TEST_F(CommandJobTest, TheTicketIsOnDiskWhenItsWriterSaysSo) {
  CupsPrinter printer(kQueue);
  const std::string id = NewUUIDString();
  const std::string text = TicketXml({{kSiteFeature, "(x) pop"}});
  ASSERT_EQ(printer.SendCommand(text, "Command_WritePSTemp" + id), kHostOk);
  EXPECT_EQ(printer.WaitForCommand("Command_WritePSTemp" + id, std::chrono::seconds(10), TicketWrittenMessage(id)),
            "");
  const std::string ticket =
      std::string(std::getenv("ORLIXPDE_STATE_DIR")) + "/tickets/" + TicketFileName(cupsUser(), id);
  EXPECT_EQ(ReadFile(ticket), text);
  ASSERT_EQ(printer.SendCommand(std::string(kEmptyCommandText, 1), "Command_WritePSTemp" + id), kHostOk);
  EXPECT_TRUE(isJobComple(("Command_WritePSTemp" + id).c_str()));
  EXPECT_EQ(ReadFile(ticket), "");

  const std::string refused = NewUUIDString();
  ASSERT_EQ(printer.SendCommand("<plist>", "Command_WritePSTemp" + refused), kHostOk);
  const std::string why =
      printer.WaitForCommand("Command_WritePSTemp" + refused, std::chrono::seconds(10), TicketWrittenMessage(refused));
  EXPECT_NE(why.find("stopped"), std::string::npos) << why;
}

// A refused command completes like an accepted one; the job's message tells
// them apart.
TEST_F(CommandJobTest, TheWaitTellsARefusedCommandFromAnAcceptedOne) {
  CupsPrinter printer(kQueue);
  const std::string refused = KAVJobTicket::CreateRandomFileName("Command_KAVPrefs", nullptr);
  ASSERT_EQ(printer.SendCommand(std::string(300 * 1024, 'x'), refused), kHostOk);
  const CommandJobResult no = WaitForCommandJobResult(refused.c_str(), JobCompletionTiming{});
  EXPECT_EQ(no.end, CommandJobEnd::kRefused);
  EXPECT_NE(no.message.find("exceeds"), std::string::npos) << no.message;
  const std::string accepted = KAVJobTicket::CreateRandomFileName("Command_KAVPrefs", nullptr);
  ASSERT_EQ(printer.SendCommand("short", accepted), kHostOk);
  const CommandJobResult yes = WaitForCommandJobResult(accepted.c_str(), JobCompletionTiming{});
  EXPECT_EQ(yes.end, CommandJobEnd::kCompleted) << yes.message;
  EXPECT_EQ(yes.message, "");
}

TEST_F(CommandJobTest, HostReportsTheQueue) {
  CupsPrinter printer(kQueue);
  EXPECT_TRUE(printer.Exists());
  EXPECT_EQ(printer.DeviceURI().value_or("").rfind("ipp://127.0.0.1:", 0), 0u);
  EXPECT_FALSE(printer.MakeAndModel().value_or("").empty());
  const std::optional<std::string> ppd = printer.PPDPath();
  ASSERT_TRUE(ppd);
  EXPECT_FALSE(printer.PaperList().empty());
  EXPECT_FALSE(CupsPrinter("no-such-queue").Exists());
  EXPECT_NE(CupsPrinter("no-such-queue").SendCommand("x", "Command_LocaleCode"), kHostOk);
}

// The device URI and the make and model come in one request and are kept a
// short while: a queue an administrator changes is seen by the next printer
// object at once, and by one already in use once that while has passed.
TEST_F(CommandJobTest, ChangedDeviceURIIsSeenAgain) {
  const std::string queue = "orlix-test-describe";
  std::string output;
  ASSERT_EQ(RunProgram({"lpadmin", "-p", queue, "-E", "-v", "file:/dev/null"}, &output), 0) << output;
  CupsPrinter printer(queue);
  EXPECT_EQ(printer.DeviceURI().value_or(""), "file:/dev/null");
  const std::optional<std::string> model = printer.MakeAndModel();
  ASSERT_EQ(RunProgram({"lpadmin", "-p", queue, "-v", "file:///dev/null"}, &output), 0) << output;
  EXPECT_EQ(CupsPrinter(queue).DeviceURI().value_or(""), "file:///dev/null");
  EXPECT_EQ(CupsPrinter(queue).MakeAndModel(), model);
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(printer.DeviceURI().value_or(""), "file:///dev/null");
  RunProgram({"lpadmin", "-x", queue});
  EXPECT_FALSE(CupsPrinter(queue).DeviceURI());
}

}  // namespace
}  // namespace orlix::cups_test
