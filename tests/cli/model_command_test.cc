// The `orlixpde model` and `orlixpde constrained` commands, run as a user would.
#include <gtest/gtest.h>

#include "cli/cli_runner.h"
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using orlix_test::Quote;
using orlix_test::RunResult;

// Standard output and standard error are kept apart; the tests compare output and search the error
// text.
RunResult RunTool(const std::string& args) { return orlix_test::RunOrlixpde(args); }

// Quoted once for the shell, so it can be joined straight into the argument strings.
const std::string kSample = Quote(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd");

using ModelCommandTest = orlix_test::CliTest;

// Covers every JSON field of a small model: one page, a scroll pane holding a roll-down group, a
// popup, a range, a job note with no group, and two shortcuts.
TEST_F(ModelCommandTest, JsonOfASmallModel) {
  std::string ppd = Write(
      "*PPD-Adobe: \"4.3\"\n*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
      "*PCFileName: \"T.PPD\"\n*%VXVersion: 7.1\n"
      "*%KAVPropPage P/Page: True\n*%KAVGroupName S/Pane: True\n*%KAVGroupName R/Roll: True\n"
      "*%KAVParent S/P: True|Scrollpane\n*%KAVParent R/S: True|Rolldown\n"
      "*%KAVFlags *VXDuplex: Dynamic\n*%KAVGroup *VXDuplex: R\n"
      "*OpenUI *VXDuplex/Duplex: PickOne\n*DefaultVXDuplex: None\n"
      "*VXDuplex None/Off: \"a\"\n*VXDuplex Long/Long \"Edge\": \"b\"\n*CloseUI: *VXDuplex\n"
      "*%KAVFlags *VXCopies: Dynamic\n*%KAVGroup *VXCopies: R\n"
      "*%KAVRange *VXCopies/Copies: (1;99;1;1) \"<*VXCopies> c\"\n"
      "*%KAVJobNote *Notes1/Notes: \"8|Alpha\"\n"
      "*%VXShortcut *VXCopies\n*%VXShortcut *VXDuplex\n");
  // Keys are accepted with or without their leading '*', and the job note takes free text; each
  // value given shows up as that control's "value".
  RunResult r = RunTool("model " + ppd + " -o VXDuplex=Long -o '*VXCopies=7' -o Notes1=hi --json");
  EXPECT_EQ(r.status, 0) << r.err;
  // The item name's quotes come out escaped, each group name keeps a trailing blank, the job note
  // has a null parent, and the shortcuts keep the order they were declared in.
  EXPECT_EQ(r.out,
            "{\"valid\": true, \"header\": {\"FormatVersion\": null, \"FileVersion\": null, "
            "\"PCFileName\": \"T.PPD\", \"LanguageVersion\": \"English\", \"LanguageEncoding\": "
            "\"ISOLatin1\", \"ModelName\": null, \"VXVersion\": \"7.1\", \"VXFileVersion\": null}, "
            "\"errors\": [], "
            "\"pages\": [{\"keyword\": \"P\", \"name\": \"Page\", \"visible\": true, "
            "\"scrollpane\": \"S\"}], "
            "\"groups\": [{\"keyword\": \"S\", \"name\": \"Pane \", \"kind\": \"scrollpane\", "
            "\"parent\": \"P\", \"visible\": true}, {\"keyword\": \"R\", \"name\": \"Roll \", "
            "\"kind\": \"rolldown\", \"parent\": \"S\", \"visible\": true}], "
            "\"controls\": [{\"keyword\": \"*VXDuplex\", \"name\": \"Duplex\", \"kind\": \"popup\", "
            "\"parent\": \"R\", \"visible\": true, \"flags\": [\"Dynamic\"], \"value\": \"Long\", "
            "\"default\": \"None\", \"items\": [{\"keyword\": \"None\", \"name\": \"Off\"}, "
            "{\"keyword\": \"Long\", \"name\": \"Long \\\"Edge\\\"\"}], \"multiple\": false}, "
            "{\"keyword\": \"*VXCopies\", \"name\": \"Copies\", \"kind\": \"range\", \"parent\": "
            "\"R\", \"visible\": true, \"flags\": [\"Dynamic\"], \"value\": \"7\", \"default\": "
            "\"1\", \"min\": 1, \"max\": 99, \"increment\": 1}, "
            "{\"keyword\": \"*Notes1\", \"name\": \"Notes\", \"kind\": \"jobnote\", \"parent\": "
            "null, \"visible\": true, \"flags\": [], \"value\": \"hi\", \"default\": \"\", "
            "\"maxlength\": 8, \"minlength\": 0, \"jnflags\": 1}], "
            "\"shortcuts\": [\"*VXCopies\", \"*VXDuplex\"]}\n");
}

// The sample in both formats: text output shows nesting by indentation and ends with an Errors
// heading, while JSON shows the control kinds the small model lacks.
TEST_F(ModelCommandTest, SampleModel) {
  RunResult text = RunTool("model " + kSample);
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("Orlix X7500 PS (ORX7500.PPD): valid\n"), std::string::npos);
  EXPECT_NE(text.out.find("      roll-down NPLayoutRD \"Layout\"\n"
                          "        popup *VXDuplex \"Print on Both Sides\" = None (default None)\n"),
            std::string::npos);
  EXPECT_NE(text.out.find("Shortcuts: *PageSize *InputSlot *VXDuplex"), std::string::npos);
  EXPECT_NE(text.out.find("Errors:\n"), std::string::npos);
  RunResult json = RunTool("model --json " + kSample);
  EXPECT_EQ(json.status, 0);
  // Only fragments are checked, so the test depends on these fields of the large sample alone and
  // not on the rest of its output.
  for (const char* fragment :
       {"\"kind\": \"custompagesize\"", "\"minwidth\": 72, \"maxwidth\": 1296",
        "\"kind\": \"floatrange\"", "\"increment\": 0.100000001", "\"multiple\": true",
        "\"kind\": \"special\"", "\"jnflags\": 33554456", "\"errors\": []"}) {
    EXPECT_NE(json.out.find(fragment), std::string::npos) << fragment;
  }
}

// constrained prints allowed or constrained and exits 0 either way; the -o settings are applied
// before the asked key and choice are checked against them.
TEST_F(ModelCommandTest, ConstrainedAnswers) {
  struct Case {
    std::string args;
    std::string answer;
  } cases[] = {
      {"VXDuplex DuplexTumble", "allowed"},
      {"-o PageSize=Tabloid VXDuplex DuplexTumble", "constrained"},
      {"-o '*MediaType=Transparency' '*VXDuplex' DuplexNoTumble", "constrained"},
      {"-o MediaType=Transparency VXDuplex None", "allowed"},  // whole option, None skipped
      {"-o PageSize=Tabloid VXStaple TopLeft", "constrained"},  // print size follows page size
      {"-o PageSize=Tabloid -o VXPrintSize=A4 VXStaple TopLeft", "allowed"},
      {"-o VXFinisher=NotInstalled VXFold Trim", "constrained"},
      {"-o VXFinisher=NotInstalled VXPunch TwoHole", "constrained"},
      {"VXOffsetStack True", "allowed"},
  };
  for (const Case& c : cases) {
    // Each case's words follow the sample path: any -o settings, then the key and the choice.
    RunResult r = RunTool("constrained " + kSample + " " + c.args);
    EXPECT_EQ(r.status, 0) << c.args << r.err;
    EXPECT_EQ(r.out, c.answer + "\n") << c.args;
  }
}

// A missing PPD, an unknown key, a setting without a value, an unknown choice or option, or an
// unreadable file exits 2 and names the offending word.
TEST_F(ModelCommandTest, UsageErrors) {
  struct Case {
    std::string args;
    std::string err_fragment;
  } cases[] = {
      {"model", "missing PPD"},
      {"model " + kSample + " -o Bogus=1", "'Bogus'"},
      {"model " + kSample + " -o PageSize", "KEY=VALUE"},
      {"model " + kSample + " --bogus", "unknown option"},
      {"model /nonexistent/x.ppd", "'/nonexistent/x.ppd'"},
      {"constrained " + kSample + " VXDuplex", "PPD KEY CHOICE"},
      {"constrained " + kSample + " VXNope X", "'VXNope'"},
      {"constrained " + kSample + " VXDuplex Maybe", "'Maybe'"},
      {"constrained " + kSample + " VXCopies 3", "'3'"},
      {"constrained " + kSample + " -o Nope=1 VXDuplex None", "'Nope'"},
      {"constrained /nonexistent/x.ppd A B", "'/nonexistent/x.ppd'"},
  };
  // A range control such as VXCopies is refused as a constrained key, and its value '3' is the
  // word named in the message.
  for (const Case& c : cases) {
    RunResult r = RunTool(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.err_fragment), std::string::npos) << c.args << ": " << r.err;
  }
  // Each subcommand's own help exits 0 and starts its text with that subcommand's usage line.
  RunResult help = RunTool("model --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: orlixpde model PPD"), std::string::npos);
  help = RunTool("constrained --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: orlixpde constrained PPD"), std::string::npos);
}

}  // namespace
