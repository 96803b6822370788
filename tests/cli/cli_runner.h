// Runs the built orlixpde command as a user would and collects its exit
// status, standard output and standard error.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace orlix_test {

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

// `arg` quoted for the shell.
inline std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs "orlixpde ARGS"; ARGS is shell text, quote file names with Quote.
inline RunResult RunOrlixpde(const std::string& args) {
  char err_path[] = "/tmp/orlix-cli-err-XXXXXX";
  int fd = mkstemp(err_path);
  if (fd >= 0) close(fd);
  std::string command = Quote(ORLIX_TOOLS_BIN_DIR "/orlixpde") + " " + args + " 2>" + err_path;
  RunResult r{-1, {}, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
  int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream err(err_path);
  r.err.assign(std::istreambuf_iterator<char>(err), {});
  std::remove(err_path);
  return r;
}

// A fixture with a private temporary folder for the PPD files a test writes.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orlix-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Writes `text` as the folder's t.ppd and returns its name quoted for the shell.
  std::string Write(const std::string& text) {
    std::ofstream(dir_ + "/t.ppd", std::ios::binary) << text;
    return Quote(dir_ + "/t.ppd");
  }
  std::string dir_;
};

}  // namespace orlix_test
