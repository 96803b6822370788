// The corpus runner must turn each kind of failure into a failed file without
// losing the rest of the run. Its stand-in engine fails on request.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// The overflow and leak faults only turn into failures in an AddressSanitizer build, which defines
// __SANITIZE_ADDRESS__; this flag decides whether their expectations are checked or skipped.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// One run of the tool: exit status (-1 when popen fails or the process did not exit normally),
// stdout and stderr together, and for each file name the first line that follows its "### " header
// in the report.
struct RunResult {
  int status = -1;
  std::string output;
  std::map<std::string, std::string> verdicts;  // file name -> first report line
};

class OrlixCorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent test processes and different tests out of each
    // other's directory; the remove_all before creating clears anything a killed earlier run left
    // there.
    dir_ = fs::temp_directory_path() /
           ("orlix-corpus-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes file `name` with a PPD header and the given body.
  std::string Write(const std::string& name, const std::string& body) {
    fs::path path = dir_ / name;
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the tool reads it; an empty body still leaves the header line.
    std::ofstream(path) << "*PPD-Adobe: \"4.3\"\n" << body;
    return path.string();
  }

  RunResult Run(const std::vector<std::string>& files, const std::string& options) {
    // The list holds bare file names; every file this fixture writes sits in dir_ beside the list.
    std::string list = (dir_ / "list.txt").string();
    {
      // The inner block closes the stream so the list is fully written before the command starts.
      std::ofstream out(list);
      for (const std::string& f : files) out << fs::path(f).filename().string() << "\n";
    }
    std::string report = (dir_ / "report.txt").string();
    // With --jobs 2 files run in parallel, so verdicts are taken from the report per file rather
    // than from output order; the quotes keep each path one shell word, and 2>&1 folds error
    // messages into the captured output.
    std::string command = std::string(ORLIX_TOOLS_BIN_DIR "/orlix-corpus") +
                          " --engine faults --quiet --jobs 2 " + options + " --list '" + list +
                          "' --report '" + report + "' 2>&1";
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    // Reads until fread returns 0, at end of output or on error.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
      result.output.append(buffer, n);
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    std::ifstream in(report);
    std::string line, current;
    bool first = false;
    // Only the first line after each header is kept, so later lines such as copied stderr text are
    // ignored; keying by filename makes the header's path form irrelevant.
    while (std::getline(in, line)) {
      if (line.rfind("### ", 0) == 0) {
        current = fs::path(line.substr(4)).filename().string();
        first = true;
      } else if (first) {
        result.verdicts[current] = line;
        first = false;
      }
    }
    return result;
  }

  // The last line of the output.
  static std::string LastLine(const std::string& text) {
    // Trailing newlines go first: "a\n3 passed, 0 failed\n\n" trims to end at "failed" and the
    // text after the last remaining '\n' is returned; with no '\n', rfind gives npos and npos + 1
    // wraps to 0, returning the whole text.
    std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
    return trimmed.substr(trimmed.rfind('\n') + 1);
  }

  // Scratch directory per test, holding the PPD files, list.txt and report.txt.
  fs::path dir_;
};

TEST_F(OrlixCorpusTest, EachFaultFailsOnlyItsOwnFile) {
  struct Case {
    const char* fault;
    const char* verdict;  // first report line
    bool needs_sanitizer;
  };
  const Case cases[] = {
      {"", "valid", false},
      {"fault: invalid", "invalid", false},
      {"fault: stderr", "valid", false},
      {"fault: crash", "FAILED crash", false},
      {"fault: hang", "FAILED hang", false},
      {"fault: misreport", "FAILED misreport", false},
      {"fault: overflow", "FAILED sanitizer", true},
      {"fault: leak", "FAILED leak", true},
  };
  std::vector<std::string> files;
  int failures = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Each case file's body is its fault line; the empty fault gives a healthy file, so eight
    // cases make sixteen files.
    files.push_back(Write("case" + std::to_string(i) + ".ppd", std::string(cases[i].fault) + "\n"));
    // Healthy files between the faulty ones must come through untouched.
    files.push_back(Write("after" + std::to_string(i) + ".ppd", ""));
    // Counts expected FAILED verdicts among checked cases only: five of sixteen files in a
    // sanitizer build, three otherwise, so the summary expects "11 passed, 5 failed" or "13
    // passed, 3 failed"; unchecked overflow and leak files must then count as passed.
    if (!cases[i].needs_sanitizer || kSanitized) {
      failures += std::string(cases[i].verdict).rfind("FAILED", 0) == 0;
    }
  }
  // Generous enough that a crash is never mistaken for a hang on a loaded machine.
  RunResult run = Run(files, "--timeout 5");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].fault);
    if (cases[i].needs_sanitizer && !kSanitized) continue;
    EXPECT_EQ(run.verdicts["case" + std::to_string(i) + ".ppd"], cases[i].verdict);
    EXPECT_EQ(run.verdicts["after" + std::to_string(i) + ".ppd"], "valid");
  }
  // Exit status 1 means at least one file failed; the output is printed when this does not hold.
  EXPECT_EQ(run.status, failures > 0 ? 1 : 0) << run.output;
  EXPECT_EQ(LastLine(run.output), std::to_string(files.size() - failures) + " passed, " +
                                      std::to_string(failures) + " failed");
}

// An "invalid" verdict and text on stderr both still pass; the stderr text goes into the report
// under a "stderr:" line.
TEST_F(OrlixCorpusTest, CleanRunPassesAndKeepsStderrInTheReport) {
  std::vector<std::string> files = {Write("a.ppd", ""), Write("b.ppd", "fault: stderr\n"),
                                    Write("c.ppd", "fault: invalid\n")};
  RunResult run = Run(files, "");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(LastLine(run.output), "3 passed, 0 failed");
  std::ifstream in(dir_ / "report.txt");
  std::stringstream report;
  report << in.rdbuf();
  EXPECT_NE(report.str().find("stderr:\na line on stderr\n"), std::string::npos) << report.str();
}

TEST_F(OrlixCorpusTest, LeakFoundInABatchIsTracedToItsFile) {
  if (!kSanitized) GTEST_SKIP() << "leaks are found by the sanitizer build only";
  std::vector<std::string> files;
  // With a leak check every 32 files, file 17 falls in the first batch (0 to 31) and file 38 in
  // the second (32 to 39), so each batch's leak must be pinned on its own file while its 31 and 7
  // neighbours stay valid.
  for (int i = 0; i < 40; ++i) {
    files.push_back(
        Write("f" + std::to_string(i) + ".ppd", i == 17 || i == 38 ? "fault: leak\n" : ""));
  }
  RunResult run = Run(files, "--leak-check-every 32");
  EXPECT_EQ(run.status, 1) << run.output;
  for (int i = 0; i < 40; ++i) {
    std::string name = "f" + std::to_string(i) + ".ppd";
    EXPECT_EQ(run.verdicts[name], i == 17 || i == 38 ? "FAILED leak" : "valid") << name;
  }
  EXPECT_EQ(LastLine(run.output), "38 passed, 2 failed");
}

// The comparison engine checks our model of each file's vendor form against
// libcups and its CR LF and lone CR copies against the LF one; differences
// made on purpose are named rules, counted in the summary.
TEST_F(OrlixCorpusTest, CompareEngineProvesTheModelAndCountsRules) {
  // Three options; the A4 code and the Duplex query value run across lines inside quotes, and the
  // query block ends with *End.
  const std::string blocks =
      "*OpenUI *PageSize/Page Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
      "*DefaultPageSize: A4\n*PageSize Letter/Letter: \"<</PageSize [612 792]>>setpagedevice\"\n"
      "*PageSize A4/A4: \"<</PageSize\n[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
      "*OpenUI *Duplex/Two-sided: PickOne\n*DefaultDuplex: None\n"
      "*?Duplex: \"\n*Duplex Bogus\nsave currentpagedevice /Duplex get = restore\n\"\n*End\n"
      "*Duplex None/Off: \"<</Duplex false>>setpagedevice\"\n"
      "*Duplex DuplexNoTumble/On: \"<</Duplex true>>setpagedevice\"\n*CloseUI: *Duplex\n"
      "*OpenUI *Collate/Collate: Boolean\n*DefaultCollate: True\n*Collate True/On: \"1\"\n"
      "*Collate False/Off: \"0\"\n*CloseUI: *Collate\n";
  // rule.ppd adds a Tray option whose OpenUI name has no translation after a slash; the engine
  // reports it as a named rule instead of a difference.
  std::vector<std::string> files = {
      Write("same.ppd", blocks),
      Write("rule.ppd", blocks + "*OpenUI *Tray: PickOne\n*DefaultTray: A\n*Tray A/A: \"\"\n*CloseUI: *Tray\n")};
  RunResult run = Run(files, "--engine compare --no-leak-check");
  EXPECT_EQ(run.status, 0) << run.output;
  // Counts the three options of same.ppd.
  EXPECT_EQ(run.verdicts["same.ppd"], "compared 3 options");
  EXPECT_EQ(run.verdicts["rule.ppd"], "rule openui-without-translation");
  EXPECT_NE(run.output.find("corpus: 1 files with the same model as libcups'"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("corpus: rule openui-without-translation: 1 files"), std::string::npos) << run.output;
}

TEST_F(OrlixCorpusTest, UsageErrorsExitWithTwo) {
  // No arguments, zero jobs, an unknown engine and an unreadable list must each exit with 2, apart
  // from the 1 used for failed files.
  for (const char* args :
       {"", "--jobs 0 x.ppd", "--engine nosuch x.ppd", "--list /nonexistent/list"}) {
    SCOPED_TRACE(args);
    std::string command =
        std::string(ORLIX_TOOLS_BIN_DIR "/orlix-corpus ") + args + " >/dev/null 2>&1";
    // On POSIX std::system returns a wait status, decoded with the same macros as pclose's.
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
  }
}

}  // namespace
