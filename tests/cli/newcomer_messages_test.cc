// What someone new to the command meets first: the command list lines up,
// a PDF or an empty file given as a PPD is called what it is, server data
// that was never fetched says how to fetch it, and the print app's help
// needs no display.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/cli_runner.h"

namespace {

using orlix_test::Quote;
using orlix_test::RunResult;

// Inherits dir_, the per-test folder that the helpers write into.
class NewcomerTest : public orlix_test::CliTest {
 protected:
  // Writes `text` byte for byte to dir_/name, truncating any earlier file of that name, and
  // returns the full path.
  std::string File(const std::string& name, const std::string& text) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path reaches the command.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    return dir_ + "/" + name;
  }
};

TEST_F(NewcomerTest, EverySummaryStartsInOneColumn) {
  RunResult r = orlix_test::RunOrlixpde("--help");
  ASSERT_EQ(r.status, 0);
  // 10 is the length of "Commands:\n", so the stream starts at the first command line.
  std::istringstream lines(r.out.substr(r.out.find("Commands:\n") + 10));
  std::size_t column = 0;
  int commands = 0;
  // The command block ends at the first empty line.
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    ++commands;
    // Lines are indented by two blanks, so the search for the end of the name starts at index 2.
    // In "  check  Validate", name_end is 7 and summary is 9.
    const std::size_t name_end = line.find(' ', 2);
    const std::size_t summary = line.find_first_not_of(' ', name_end);
    ASSERT_NE(summary, std::string::npos) << line;
    EXPECT_GE(summary - name_end, 2u) << line;  // never glued to its name
    // The first command fixes the column where every later summary must start.
    if (column == 0) column = summary;
    EXPECT_EQ(summary, column) << line;
    EXPECT_LE(line.size(), 80u) << line;
  }
  // More than five lines shows that the heading was found and that the loop did not stop early.
  EXPECT_GT(commands, 5);
}

TEST_F(NewcomerTest, APdfOrAnEmptyFileIsNotAPpd) {
  const std::string pdf = File("report.pdf", "%PDF-1.4\n1 0 obj\n<< >>\nendobj\n");
  const std::string empty = File("empty.ppd", "");
  struct Case {
    std::string command, file, says;
    int status;
  } cases[] = {
      {"check", pdf, "not a PPD file", 1},   {"check", empty, "empty file", 1},
      {"ticket", pdf, "not a PPD file", 2},  {"ticket", empty, "empty file", 2},
      {"model", pdf, "not a PPD file", 2},   {"constrained", empty, "empty file", 2},
  };
  for (const Case& c : cases) {
    std::string args = c.command + " " + Quote(c.file);
    // This command also needs a keyword and a choice after the file.
    if (c.command == "constrained") args += " VXDuplex DuplexNoTumble";
    RunResult r = orlix_test::RunOrlixpde(args);
    EXPECT_EQ(r.status, c.status) << args << ": " << r.err;
    EXPECT_NE(r.err.find("'" + c.file + "': " + c.says), std::string::npos) << args << ": " << r.err;
    // One line that says it, not a model or a list of follow-on errors.
    EXPECT_EQ(r.err.find("error "), std::string::npos) << r.err;
    // Apart from no output at all, only the verdict line "invalid" may appear on standard output.
    EXPECT_TRUE(r.out.empty() || r.out == "invalid\n") << args << ": " << r.out;
  }
}

TEST_F(NewcomerTest, ServerDataNeverFetchedSaysHowToFetchIt) {
  const char* saved = std::getenv("ORLIXPDE_STATE_DIR");
  // The value is copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string old = saved ? saved : "";
  setenv("ORLIXPDE_STATE_DIR", dir_.c_str(), 1);
  RunResult r = orlix_test::RunOrlixpde("bidi show -d orlix");
  // The variable is restored right after the run, so later tests in the process see the original
  // state folder.
  if (saved) setenv("ORLIXPDE_STATE_DIR", old.c_str(), 1); else unsetenv("ORLIXPDE_STATE_DIR");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no server data for queue 'orlix' yet: run `orlixpde bidi fetch -d orlix"), std::string::npos)
      << r.err;
  // The message names the command to run, not the file the data would be kept in.
  EXPECT_EQ(r.err.find(".bididata"), std::string::npos) << r.err;
}

TEST_F(NewcomerTest, TicketSummaryLinesEndWithTheirText) {
  RunResult r = orlix_test::RunOrlixpde("ticket " + Quote(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd") +
                                        " -o VXDuplex=DuplexNoTumble --summary");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "'" << line << "'";
}

TEST_F(NewcomerTest, PrintAppHelpNeedsNoDisplay) {
  const std::string app = ORLIX_TOOLS_BIN_DIR "/orlixpde-print/orlixpde-print";
  if (!std::filesystem::exists(app)) GTEST_SKIP() << "built without Qt";
  for (const char* args : {" --help", ""}) {
    // env -u clears every display variable for the app. Both streams go into one file, so the
    // checks find the messages wherever they were printed.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + Quote(app) + args +
                                " >" + Quote(dir_ + "/out") + " 2>&1";
    // std::system returns a wait status; WEXITSTATUS below extracts the exit code from it.
    const int raw = std::system(command.c_str());
    std::ifstream in(dir_ + "/out");
    const std::string out((std::istreambuf_iterator<char>(in)), {});
    // A non-empty args marks the --help run.
    if (*args != '\0') {
      EXPECT_EQ(WEXITSTATUS(raw), 0) << out;
      EXPECT_NE(out.find("FILE"), std::string::npos) << out;
    } else {
      EXPECT_EQ(WEXITSTATUS(raw), 2) << out;  // said, not aborted
      EXPECT_NE(out.find("no display"), std::string::npos) << out;
    }
  }
}

}  // namespace
