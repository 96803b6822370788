// `orlixpde model --roundtrip`: the model rebuilt from its flattened settings
// prints exactly like the parsed one.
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

// Runs the orlixpde command line with `args` through the shared runner; callers read its exit
// status and its captured standard output and error.
RunResult RunTool(const std::string& args) { return orlix_test::RunOrlixpde(args); }

// The shared CLI fixture supplies Write, which turns a PPD text into the argument handed to the
// command; each case below writes kHeader plus its own body that way.
class RoundTripCommandTest : public orlix_test::CliTest {
 protected:
  // Both output forms of `args` with and without --roundtrip must agree.
  void ExpectSameOutput(const std::string& args, const std::string& label) {
    // Each form runs twice, once parsed and once rebuilt, so one call starts four processes. The
    // form is appended to every failure message so that a text-only mismatch can be told apart
    // from a JSON-only one.
    for (const char* form : {"", " --json"}) {
      RunResult parsed = RunTool("model " + args + form);
      RunResult rebuilt = RunTool("model " + args + form + " --roundtrip");
      EXPECT_EQ(parsed.status, 0) << label << form << parsed.err;
      EXPECT_EQ(rebuilt.status, 0) << label << form << rebuilt.err;
      // Without this check, two runs that both printed nothing would pass the comparison below.
      EXPECT_FALSE(parsed.out.empty()) << label;
      EXPECT_EQ(rebuilt.out, parsed.out) << label << form;
    }
  }
};

// Declares page P, pane group S with parent P, and roll-down group R with parent S. The controls
// in the small models name R as their group, which keeps them clear of the invalid-parent error
// that RebuildDropsTheParseErrorsButKeepsTheVerdict provokes on purpose.
const std::string kHeader =
    "*PPD-Adobe: \"4.3\"\n*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
    "*PCFileName: \"T.PPD\"\n*ModelName: \"Orlix T\"\n*%VXVersion: 7.1\n"
    "*%KAVPropPage P/Page: True\n*%KAVGroupName S/Pane: True\n*%KAVGroupName R/Roll: True\n"
    "*%KAVParent S/P: True|Scrollpane\n*%KAVParent R/S: True|Rolldown\n";

// A popup of `count` choices named K0, K1, ... in the roll-down R.
std::string LongPopup(const std::string& keyword, int count) {
  // The keyword must start with '*', because the default line drops its first character:
  // LongPopup("*First", 2) gives "*DefaultFirst: K0", then "*First K0/Choice 0: \"c0\"" and
  // "*First K1/Choice 1: \"c1\"", then "*CloseUI: *First". An empty keyword makes substr(1) throw
  // std::out_of_range.
  std::string text = "*%KAVFlags " + keyword + ": Dynamic\n*%KAVGroup " + keyword + ": R\n*OpenUI " + keyword + "/Long: PickOne\n*Default" +
                     keyword.substr(1) + ": K0\n";
  for (int i = 0; i < count; ++i)
    text += keyword + " K" + std::to_string(i) + "/Choice " + std::to_string(i) + ": \"c" +
            std::to_string(i) + "\"\n";
  return text + "*CloseUI: " + keyword + "\n";
}

TEST_F(RoundTripCommandTest, SampleModelPrintsTheSame) {
  ExpectSameOutput(Quote(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd"), "sample");
  ExpectSameOutput(Quote(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd") +
                       " -o VXDuplex=DuplexTumble -o VXCopies=12 -o VXCollate=False"
                       " -o VXGamma=2.2 -o Notes1=Room\\ 12 -o CustomPrintSize='300 400'",
                   "sample with values");
}

TEST_F(RoundTripCommandTest, SmallModelsPrintTheSame) {
  // Each case is one model. The label names it in failures, the body is written after kHeader, and
  // the options (empty or starting with a blank) are appended after the written file.
  struct Case {
    const char* label;
    std::string body;
    std::string options;
  } cases[] = {
      {"values of every kind",
       "*%KAVFlags *VXDuplex: Command|Spooler\n*%KAVGroup *VXDuplex: R\n"
       "*OpenUI *VXDuplex/Duplex: PickOne\n*DefaultVXDuplex: None\n"
       "*VXDuplex None/Off: \"a\"\n*VXDuplex Long/Long \"Edge\": \"b\"\n*CloseUI: *VXDuplex\n"
       "*%KAVFlags *VXCopies: Dynamic\n*%KAVGroup *VXCopies: R\n*%KAVRange *VXCopies/Copies: (1;99;1;1) \"<*VXCopies> c\"\n"
       "*%KAVFlags *VXGamma: Dynamic\n*%KAVGroup *VXGamma: R\n*%KAVFloatRange *VXGamma/Gamma: (0.5;3.0;0.1;1.0) \"g\"\n"
       "*%KAVJobNote *Notes1/Notes: \"8|Alpha\"\n*%KAVSpecialOption *VXServerModel: X1\n"
       "*%VXShortcut *VXCopies\n*%VXShortcut *VXDuplex\n",
       " -o VXDuplex=Long -o VXCopies=7 -o VXGamma=1.5 -o Notes1=hi"},
      {"multiple choice",
       "*%KAVFlags *VXFold: Dynamic\n*%KAVGroup *VXFold: R\n*OpenUI *VXFold/Fold: PickMany\n*DefaultVXFold: None\n"
       "*VXFold None/None: \"\"\n*VXFold Half/Half: \"h\"\n*VXFold Tri/Tri: \"t\"\n"
       "*CloseUI: *VXFold\n",
       " -o VXFold=Tri"},
      {"hidden pages and orphan groups",
       "*%KAVPropPage H/Hidden: False\n*%KAVGroupName Unused/Unused: True\n"
       "*%KAVGroupName G/Hidden Group: False\n"
       "*%KAVFlags *Loose: Dynamic\n*%KAVGroup *Loose: R\n*OpenUI *Loose/Loose: Boolean\n*DefaultLoose: True\n*Loose True: \"t\"\n"
       "*Loose False: \"f\"\n*CloseUI: *Loose\n",
       ""},
      {"installable options",
       "*OpenGroup: InstallableOptions/Options Installed\n"
       "*%KAVFlags *VXFinisher: Setup\n*OpenUI *VXFinisher/Finisher: PickOne\n*DefaultVXFinisher: Installed\n"
       "*VXFinisher Installed/Installed: \"\"\n*VXFinisher NotInstalled/Not Installed: \"\"\n"
       "*CloseUI: *VXFinisher\n*CloseGroup: InstallableOptions\n",
       ""},
      {"Latin-1 translations", "*%KAVFlags *Q: Dynamic\n*%KAVGroup *Q: R\n*OpenUI *Q/Qualit\xE9: PickOne\n*DefaultQ: A\n"
       "*Q A/R\xE9glage \xE0: \"a\"\n*CloseUI: *Q\n", ""},
      {"popups longer than a hundred choices",
       LongPopup("*First", 150) + LongPopup("*Second", 3), " -o First=K142 -o Second=K2"},
  };
  for (const Case& c : cases) ExpectSameOutput(Write(kHeader + c.body) + c.options, c.label);
}

TEST_F(RoundTripCommandTest, RebuildDropsTheParseErrorsButKeepsTheVerdict) {
  // A control whose group is not a roll-down is an error of the parse; the
  // rebuilt model has no errors to print, and the exit status still reports
  // the parse.
  std::string ppd = Write(kHeader + "*%KAVGroupName Plain/Plain: True\n*%KAVFlags *VXCopies: Dynamic\n"
                                    "*%KAVGroup *VXCopies: Plain\n"
                                    "*%KAVRange *VXCopies/Copies: (1;99;1;1) \"c\"\n");
  // Both runs read the same written file, so any difference comes from the rebuild alone.
  RunResult parsed = RunTool("model " + ppd);
  RunResult rebuilt = RunTool("model " + ppd + " --roundtrip");
  EXPECT_NE(parsed.out.find("PPDErr_InvalidParent"), std::string::npos) << parsed.out;
  EXPECT_EQ(rebuilt.out.find("PPDErr_"), std::string::npos) << rebuilt.out;
  // The status is compared rather than fixed to a value: the rebuilt run must report whatever the
  // parse errors earned.
  EXPECT_EQ(rebuilt.status, parsed.status);
}

// Checks only that the usage text mentions the option, not its wording.
TEST_F(RoundTripCommandTest, HelpNamesTheOption) {
  RunResult r = RunTool("model --help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--roundtrip"), std::string::npos);
}

}  // namespace
