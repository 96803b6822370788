// Local users for the cups tests that print as people do: not root, each
// with a private configuration folder, several at the same time.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace orlix::cups_test {

struct TestUser {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string config;  // a private XDG_CONFIG_HOME (0700, the user's)
};

// The local user `name`, made with useradd (no home, no login shell) when
// missing. Nothing when this process is not root or useradd failed.
std::optional<TestUser> EnsureTestUser(const std::string& name);
// Removes the user's private configuration folder.
void RemoveTestUserConfig(const TestUser& user);

// A program started as a user, its output (stdout and stderr) going to a
// file.
struct StartedProgram {
  pid_t pid = -1;
  std::string output_path;
};

// Starts `argv` as `user` (uid, gid, no supplementary groups), with this
// process's environment plus HOME and XDG_CONFIG_HOME of the user's own.
StartedProgram StartAs(const TestUser& user, const std::vector<std::string>& argv);
// Waits for it; its exit status (-1 when it did not exit normally) and its
// output in *out.
int Finish(const StartedProgram& program, std::string* out = nullptr);
// StartAs then Finish.
int RunAs(const TestUser& user, const std::vector<std::string>& argv, std::string* out = nullptr);

}  // namespace orlix::cups_test
