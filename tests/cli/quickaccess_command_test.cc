// The `orlixpde quickaccess` command, run as a user would.
#include <gtest/gtest.h>

#include "cli/cli_runner.h"

namespace {

using orlix_test::Quote;
using orlix_test::RunResult;
using QuickAccessCommandTest = orlix_test::CliTest;

const std::string kSample = Quote(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd");

TEST_F(QuickAccessCommandTest, ShowsShortcutsWithPositionsAndConstraints) {
  RunResult r = orlix_test::RunOrlixpde("quickaccess " + kSample + " -o MediaType=Transparency");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("*VXDuplex"), std::string::npos);
  EXPECT_EQ(r.out.find("*PageSize "), std::string::npos);  // never a shortcut
  // Transparencies forbid two-sided printing: the choices are marked.
  EXPECT_NE(r.out.find("not available now"), std::string::npos) << r.out;

  r = orlix_test::RunOrlixpde("quickaccess " + kSample + " --json");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("{\"ppd\": ", 0), 0u);
  EXPECT_NE(r.out.find("\"keyword\": \"*VXDuplex\""), std::string::npos);
  EXPECT_NE(r.out.find("\"position\": "), std::string::npos);
}

TEST_F(QuickAccessCommandTest, RefusesPPDsOfOtherDrivers) {
  std::string ppd = Write("*PPD-Adobe: \"4.3\"\n*PCFileName: \"OTHER.PPD\"\n*ModelName: \"M\"\n");
  RunResult r = orlix_test::RunOrlixpde("quickaccess " + ppd);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("does not appear"), std::string::npos);
  EXPECT_EQ(orlix_test::RunOrlixpde("quickaccess").status, 2);
  EXPECT_EQ(orlix_test::RunOrlixpde("quickaccess " + kSample + " -o NoSuchKey=1").status, 2);
}

}  // namespace
