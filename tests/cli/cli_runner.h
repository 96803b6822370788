// Runs the built orlixpde command as a user would and collects its exit
// status, standard output and standard error.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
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

}  // namespace orlix_test
