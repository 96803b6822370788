// The `orlixpde quickaccess` command, run as a user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The shortcuts the command shows are those the panel's pane draws and its
// customization dialog lists: the sample's copies range is none of them.
TEST_F(QuickAccessCommandTest, ShortcutsAreThePanesFive) {
  RunResult r = orlix_test::RunOrlixpde("quickaccess " + kSample + " --json");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string shortcuts = r.out.substr(0, r.out.find("\"groups\""));
  std::vector<std::string> keywords;
  for (std::size_t at = shortcuts.find("\"keyword\": \""); at != std::string::npos;
       at = shortcuts.find("\"keyword\": \"", at + 1)) {
    const std::size_t start = at + 12;
    keywords.push_back(shortcuts.substr(start, shortcuts.find('"', start) - start));
  }
  EXPECT_EQ(keywords,
            (std::vector<std::string>{"*InputSlot", "*VXDuplex", "*VX_PAPER_ORIENTATION", "*VXColorMode", "*Notes1"}));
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
