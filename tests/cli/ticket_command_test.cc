// The `orlixpde ticket` command, run as a user would.
#include <gtest/gtest.h>

#include "cli/cli_runner.h"
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "jobticket/kav_job_ticket.h"

namespace {

using orlix_test::Quote;
using orlix_test::RunResult;

// Quoted for the shell, which the runner's arguments pass through, as the $(printf ...) below
// relies on.
const std::string kSample = Quote(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd");
const std::string kKeys = Quote(ORLIX_SAMPLES_DIR "/demo-keys.conf");

class TicketCommandTest : public orlix_test::CliTest {
 protected:
  // Prefixes every argument string with the ticket subcommand.
  RunResult Run(const std::string& args) { return orlix_test::RunOrlixpde("ticket " + args); }

  // Reads the whole file in binary mode; a file that cannot be opened yields an empty string.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// The text form prints each fragment as a "site name" line followed by its data, then a
// "Commands:" block.
TEST_F(TicketCommandTest, TextListsFragmentsThenCommands) {
  RunResult r = Run(kSample + " -o Notes1=Hello --keys " + kKeys);
  ASSERT_EQ(r.status, 0) << r.err;
  // rfind at position 0 matches only at the start, so this asserts that the output opens with the
  // site -9 fragment.
  EXPECT_EQ(r.out.rfind("-9 kSiteSuppressFeature\n*VXUTF8_Version\n", 0), 0u);
  EXPECT_NE(r.out.find("\n30 kSiteJobNoteComment\n%%KAVCustom1: Hello\n81 kSiteFeature\n%%BeginFeature: *Notes1 Hello\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\n70 kSitePageSize\n%%BeginFeature: *PageSize Letter\n"), std::string::npos);
  const std::size_t commands = r.out.find("\nCommands:\nCommand_WritePSTemp");
  ASSERT_NE(commands, std::string::npos) << r.out;
  // The site 501 fragment must come before the commands block.
  EXPECT_LT(r.out.find("\n501 kSiteDriverComment\n%%VXUTF8_Version: 7 \n"), commands);
  // One command: the title carries the ticket's id, the text its XML.
  EXPECT_EQ(r.out.find("\n<?xml", commands), commands + std::string("\nCommands:\nCommand_WritePSTemp").size() + 36);
  // Only the one command is produced.
  EXPECT_EQ(r.out.find("Command_PSTempFileName"), std::string::npos);
}

TEST_F(TicketCommandTest, JsonAndOutFile) {
  const std::string out = dir_ + "/ticket.plist";
  // Each option here leaves a trace that is checked below. With --orientation 2, landscapeDoc is
  // expected true. --first-page-only turns waterMarkAllPages off. --app yields the
  // source-application fragment at site 81. --setting Mode=7 must leave no trace.
  RunResult r = Run(kSample + " --json --orientation 2 --bidi --app com.example.Editor:2.1 --setting Mode=7"
                    " --watermark '0,0,0,0,0,0,x,0,x,450,x,x,48,Helvetica,DRAFT' --first-page-only --out " +
                    Quote(out));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string head = "{\"key\": \"KAV.PSData.org.orlixpde.OrlixFeatures\", \"path\": \"";
  ASSERT_EQ(r.out.rfind(head, 0), 0u) << r.out.substr(0, 200);
  // The 36 characters after the head are the ticket id: the path starts with it, and the command
  // title below must carry the same id.
  const std::string id = r.out.substr(head.size(), 36);
  EXPECT_NE(r.out.find("{\"site\": -9, \"data\": \"*VXUTF8_Version\"}"), std::string::npos);
  EXPECT_NE(r.out.find("{\"site\": 81, \"data\": \"%%BeginFeature: *VXSourceAppType EDITOR\\n\\n%%EndFeature\\n\"}"),
            std::string::npos);
  EXPECT_NE(r.out.find("globaldict /waterMarkAllPages false put"), std::string::npos);
  EXPECT_NE(r.out.find("globaldict /landscapeDoc true put"), std::string::npos);
  // Only what the print path stored, not the user's own setting.
  EXPECT_NE(r.out.find("\"settings\": {\"*CustomPrintSize\": "), std::string::npos);
  EXPECT_EQ(r.out.find("\"Mode\""), std::string::npos);
  EXPECT_NE(r.out.find("\"commands\": [{\"title\": \"Command_WritePSTemp" + id + "\", \"text\": \"<?xml"),
            std::string::npos);
  // The JSON output ends with a newline.
  EXPECT_EQ(r.out.back(), '\n');

  // The file named by --out holds the ticket XML. Parsing it back must succeed, and the last
  // fragment must be the site 501 one.
  std::optional<std::vector<orlix::TicketFragment>> fragments = orlix::ParseTicketXml(Read(out));
  ASSERT_TRUE(fragments);
  EXPECT_EQ(fragments->back(), (orlix::TicketFragment{501, "%%VXUTF8_Version: 7 \n"}));
}

TEST_F(TicketCommandTest, BytesThatAreNotUtf8AreEscaped) {
  // The shell's printf builds the argument: octal 351 is a lone byte that is not valid UTF-8,
  // while octal 303 251 form a valid two-byte UTF-8 sequence.
  RunResult r = Run(kSample + " --json -o \"$(printf 'Notes1=caf\\351 \\303\\251')\"");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("%%KAVCustom1: caf\\u00e9 \xC3\xA9\\n"), std::string::npos) << r.out.substr(0, 200);
}

// The watermark prints in its font's encoding (Latin 9 here): a text with a
// character that encoding has no place for is refused with the character
// named, never printed with it left out. No normalising on this path: a
// combining accent is refused too.
TEST_F(TicketCommandTest, WatermarkTextsTheFontCannotPrintAreRefused) {
  struct Case {
    const char* text;
    const char* hex;    // the text as printed (Latin 9, euro at 0x80); empty: refused
    const char* named;  // what the message names
  } const cases[] = {
      {"Draft 7", "447261667420 37", ""},
      {"D\xC3\xA9j\xC3\xA0 5 \xE2\x82\xAC", "44E96AE0203520 80", ""},
      {"Entwurf \xE7\xB4\x99", "", "\xE2\x80\x9C\xE7\xB4\x99\xE2\x80\x9D (U+7D19)"},
      {"Hi \xF0\x9F\x98\x80", "", "(U+1F600)"},
      {"Cafe\xCC\x81", "", "(U+0301)"},
  };
  for (const Case& c : cases) {
    // The watermark text is the last of fifteen comma-separated fields.
    RunResult r = Run(kSample + " --watermark " + Quote(std::string("0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,") + c.text));
    std::string hex = c.hex;
    // The blanks in hex only split it for reading: "447261667420 37" is compared as
    // "44726166742037".
    std::erase(hex, ' ');
    // A non-empty hex marks a text that must print; all other cases go to the refusal checks.
    if (!hex.empty()) {
      EXPECT_EQ(r.status, 0) << c.text << ": " << r.err;
      EXPECT_NE(r.out.find("/Watermark <" + hex + "> def"), std::string::npos) << c.text;
      continue;
    }
    // Refusals exit with 1, unlike the usage errors below, which exit with 2.
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_NE(r.err.find("cannot be printed as written"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Watermark"), std::string::npos) << c.text;  // no ticket
  }
}

// Every case must exit with 2, name its problem on standard error and print nothing on standard
// output.
TEST_F(TicketCommandTest, UsageErrors) {
  struct Case {
    std::string args;
    const char* message;
  } cases[] = {
      {"", "missing PPD file"},
      {kSample + " " + kSample, "more than one PPD"},
      {kSample + " --orientation 5", "orientation must be 1 to 4"},
      {kSample + " --first-page-only", "--first-page-only needs --watermark"},
      {kSample + " -o NoEquals", "expected KEY=VALUE"},
      {kSample + " --setting", "needs KEY=VALUE"},
      {kSample + " --bogus", "unknown option --bogus"},
      {kSample + " -o VXNothing=1", "the PPD has no option 'VXNothing'"},
      {"/nonexistent/x.ppd", "cannot read '/nonexistent/x.ppd'"},
      {kSample + " --keys /nonexistent/keys.conf", "/nonexistent/keys.conf"},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.args;
  }
  // --help is not a usage error: it exits with 0, and the usage text opens with the synopsis of
  // the command.
  RunResult help = Run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: orlixpde ticket PPD", 0), 0u);
}

}  // namespace

namespace {

// Returns the first line of text that begins with start, or "" if there is none; an empty result
// makes the comparison that uses it fail. This reopens the same unnamed namespace, so
// TicketCommandTest is still in reach.
std::string LineStartingWith(const std::string& text, const std::string& start) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(start, 0) == 0) return line;
  return "";
}

// The line's words joined by single blanks: the columns' widths do not matter.
std::string Words(const std::string& line) {
  // "  *Notes1     Room-4" gives "*Notes1 Room-4".
  std::istringstream words(line);
  std::string out;
  // Reading with >> skips runs of blanks, and a blank goes before every word but the first.
  for (std::string word; words >> word;) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The people's view: each chosen option with the constraints' verdict, the
// fragments under their sites, and where the ticket went.
TEST_F(TicketCommandTest, SummaryShowsChoicesVerdictsAndSites) {
  const std::string out = dir_ + "/ticket.plist";
  // Transparency media together with two-sided printing is constrained by the sample PPD, so both
  // choices are marked and the count line reads 2.
  RunResult r = Run(kSample + " --summary --keys " + kKeys +
                    " -o MediaType=Transparency -o VXDuplex=DuplexNoTumble -o Notes1=Room-4"
                    " --watermark 0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,DRAFT --out " + Quote(out));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Words(LineStartingWith(r.out, "  *MediaType ")), "*MediaType Transparency constrained") << r.out;
  EXPECT_EQ(Words(LineStartingWith(r.out, "  *VXDuplex ")), "*VXDuplex DuplexNoTumble constrained");
  EXPECT_EQ(Words(LineStartingWith(r.out, "  *Notes1 ")), "*Notes1 Room-4");
  EXPECT_NE(r.out.find("2 choices are constrained by the PPD"), std::string::npos);
  EXPECT_EQ(Words(LineStartingWith(r.out, "  watermark ")), "watermark \"DRAFT\"");
  // Each site line gives its number, its name and its fragment count, with the fragments indented
  // under it as "- " items.
  EXPECT_NE(r.out.find("site 30 kSiteJobNoteComment: 1 fragment\n    - %%KAVCustom1: Room-4"), std::string::npos);
  EXPECT_NE(r.out.find("- %%BeginFeature: *VXDuplex DuplexNoTumble"), std::string::npos);
  EXPECT_NE(r.out.find("Ticket written to " + out), std::string::npos);
  // The single command is listed by its title; no file-name command appears.
  EXPECT_NE(r.out.find("  Command_WritePSTemp"), std::string::npos);
  EXPECT_EQ(r.out.find("Command_PSTempFileName"), std::string::npos);
  // --out writes the file itself, not just the message.
  EXPECT_TRUE(std::filesystem::exists(out));
}

// Secret notes show the count of their characters, never their text, in
// the chosen options and in the fragments that carry them.
TEST_F(TicketCommandTest, SummaryMasksSecrets) {
  // The two values given here must appear nowhere in the output; only their lengths, 8 and 4, are
  // shown.
  RunResult r = Run(kSample + " --summary --keys " + kKeys + " -o VXDSPassword=hunter22 -o VXSecurePIN=4711");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("hunter22"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("4711"), std::string::npos) << r.out;
  EXPECT_EQ(Words(LineStartingWith(r.out, "  *VXDSPassword ")), "*VXDSPassword (8 characters)");
  EXPECT_EQ(Words(LineStartingWith(r.out, "  *VXSecurePIN ")), "*VXSecurePIN (4 characters)");
}

// Asking for both output formats is a usage error and exits with 2.
TEST_F(TicketCommandTest, SummaryAndJsonExcludeEachOther) {
  RunResult r = Run(kSample + " --summary --json");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("exclude each other"), std::string::npos);
}

}  // namespace
