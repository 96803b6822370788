// Runs a program (found on PATH) without a shell and gives its exit status
// and what it wrote to standard output; standard error goes to `errors`.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace orlix_test {

inline int RunProgram(const std::vector<std::string>& argv, std::string* out, std::string* errors = nullptr) {
  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0) return -1;
  if (::pipe(err_pipe) != 0) {
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // Standard error is read after standard output: fine for the small
  // amounts of text the programs run here write there.
  std::string text, error_text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(out_pipe[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  while ((n = ::read(err_pipe[0], buffer, sizeof buffer)) > 0) error_text.append(buffer, static_cast<std::size_t>(n));
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (out != nullptr) *out = text;
  if (errors != nullptr) *errors = error_text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace orlix_test
