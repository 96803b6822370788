// The `orlixpde keys` command and its exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// status is the tool's exit code, or -1 if popen failed or the process did not exit normally.
// output holds stdout and stderr together.
struct Outcome {
  int status;
  std::string output;
};

Outcome RunTool(const std::string& args) {
  // "2>&1" merges the tool's error output into the pipe, so error messages can be searched too.
  const std::string command = std::string(ORLIX_TOOLS_BIN_DIR "/orlixpde keys ") + args + " 2>&1";
  Outcome outcome{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) outcome.output += buffer;
  int raw = pclose(pipe);
  // A process killed by a signal has no exit code, so it counts as -1.
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return outcome;
}

TEST(KeysCommand, ReportsKeysWithoutShowingThem) {
  // Each name is reported only as present, missing or default. The check that "000102030405" is
  // absent confirms that no raw key hex is printed.
  Outcome demo = RunTool("--keys " ORLIX_SAMPLES_DIR "/demo-keys.conf");
  EXPECT_EQ(demo.status, 0) << demo.output;
  EXPECT_NE(demo.output.find("master_key         present"), std::string::npos);
  EXPECT_NE(demo.output.find("secret_passphrase  default"), std::string::npos);
  EXPECT_EQ(demo.output.find("000102030405"), std::string::npos);

  const std::string partial = ::testing::TempDir() + "/orlix_keys_partial.conf";
  std::ofstream(partial) << "secret_iv = 009e604a6e419cd6a010ed980eea3d8a\n";
  Outcome missing = RunTool("--keys=" + partial);
  // A file that parses but lacks master_key gives exit 1, which is kept apart from the exit 2 used
  // for unusable input.
  EXPECT_EQ(missing.status, 1) << missing.output;
  EXPECT_NE(missing.output.find("master_key         missing"), std::string::npos);
  std::remove(partial.c_str());
}

// A malformed file (the error names its line), an unreadable path, "--keys" with no value and an
// unknown option all exit 2. "--help" exits 0.
TEST(KeysCommand, BadFilesAndUsageExitTwo) {
  const std::string bad = ::testing::TempDir() + "/orlix_keys_bad.conf";
  std::ofstream(bad) << "# header\nmaster_key = 00\n";
  Outcome malformed = RunTool("--keys " + bad);
  EXPECT_EQ(malformed.status, 2);
  EXPECT_NE(malformed.output.find(bad + ":2: master_key must be 64 hex digits"), std::string::npos)
      << malformed.output;
  std::remove(bad.c_str());

  EXPECT_EQ(RunTool("--keys /nonexistent/keys.conf").status, 2);
  EXPECT_EQ(RunTool("--keys").status, 2);
  EXPECT_EQ(RunTool("--bogus").status, 2);
  EXPECT_EQ(RunTool("--help").status, 0);
}

}  // namespace
