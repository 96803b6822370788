// The `orlixpde check` command, run as a user would.
#include <gtest/gtest.h>

#include "cli/cli_runner.h"
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using orlix_test::Quote;
using orlix_test::RunResult;

// Standard error is collected apart from standard output, so a test can check that output stays
// empty on failure.
RunResult RunCheck(const std::string& args) { return orlix_test::RunOrlixpde(args); }

using CheckCommandTest = orlix_test::CliTest;

// Quoted once for the shell, so it can be joined straight into the argument strings.
const std::string kSample = Quote(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd");

TEST_F(CheckCommandTest, SampleIsValid) {
  RunResult r = RunCheck("check " + kSample);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "valid\n");
  // A --pcfilename that matches the sample's own name keeps it valid, and JSON mode prints an
  // empty errors array.
  r = RunCheck("check " + kSample + " --pcfilename ORX7500.PPD --json");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "{\"valid\": true, \"errors\": []}\n");
}

TEST_F(CheckCommandTest, ReportsErrorsInOrder) {
  // Only a header and a model name: no pages, groups or controls follow.
  std::string ppd = Write("*PPD-Adobe: \"4.2\"\n*ModelName: \"M\"\n");
  RunResult r = RunCheck("check " + ppd);
  EXPECT_EQ(r.status, 1);
  // After the fatal header error, the empty model is reported as well.
  EXPECT_EQ(r.out,
            "error 28 PPDErr_NotPPDFile keyword= fatal\n"
            "error 25 PPDErr_NoPropertyPages keyword= nonfatal\n"
            "error 26 PPDErr_NoGroups keyword= nonfatal\n"
            "error 27 PPDErr_NoControls keyword= nonfatal\ninvalid\n");
  r = RunCheck("check --json " + ppd);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "{\"valid\": false, \"errors\": [{\"code\": 28, \"name\": \"PPDErr_NotPPDFile\", "
            "\"keyword\": \"\", \"fatal\": true}, {\"code\": 25, \"name\": "
            "\"PPDErr_NoPropertyPages\", \"keyword\": \"\", \"fatal\": false}, {\"code\": 26, "
            "\"name\": \"PPDErr_NoGroups\", \"keyword\": \"\", \"fatal\": false}, {\"code\": 27, "
            "\"name\": \"PPDErr_NoControls\", \"keyword\": \"\", \"fatal\": false}]}\n");
}

TEST_F(CheckCommandTest, RefusedPrinterName) {
  // Neither name matches the sample, so the name check fails, the output ends with "invalid" and
  // the status is 1, the failed-check status rather than the usage status.
  RunResult r = RunCheck("check " + kSample + " --pcfilename ORX1000.PPD --pcfilename OTHER.PPD");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "invalid printer name\ninvalid\n");
  // One matching name among several is enough, whichever position it has.
  r = RunCheck("check " + kSample + " --pcfilename OTHER.PPD --pcfilename ORX7500.PPD");
  EXPECT_EQ(r.status, 0);
}

TEST_F(CheckCommandTest, UsageAndUnreadableInput) {
  struct Case {
    std::string args;
    std::string err_fragment;
  } cases[] = {
      {"check", "missing PPD"},
      {"check " + kSample + " --pcfilename", "needs a NAME"},
      {"check " + kSample + " --bogus", "unknown option"},
      {"check " + kSample + " " + kSample, "more than one"},
      {"check /nonexistent/x.ppd", "'/nonexistent/x.ppd'"},
      {"check " + Quote(dir_), dir_},
  };
  // Usage mistakes and unreadable input all exit 2, with the reason on standard error and nothing
  // on standard output; a folder given as the PPD is named in the message.
  for (const Case& c : cases) {
    RunResult r = RunCheck(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.err_fragment), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

TEST_F(CheckCommandTest, Help) {
  RunResult r = RunCheck("check --help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Usage: orlixpde check PPD"), std::string::npos);
  EXPECT_NE(r.out.find("Exit status"), std::string::npos);
  // The top-level help with no subcommand also exits 0 and mentions check.
  r = RunCheck("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("check"), std::string::npos);
}

}  // namespace
