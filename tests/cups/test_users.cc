/*
 * Makes local users for the tests and runs programs as them. EnsureTestUser creates the user with
 * useradd when missing and gives it a fresh folder under /tmp, owned by it, to serve as HOME and
 * XDG_CONFIG_HOME. StartAs forks a child that sends stdout and stderr to a temporary file, drops
 * to the user and execs. Finish waits, reads that file and deletes it.
 */
#include "test_users.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cups_sandbox_env.h"

extern char** environ;

namespace orlix::cups_test {

namespace fs = std::filesystem;

std::optional<TestUser> EnsureTestUser(const std::string& name) {
  if (::geteuid() != 0) return std::nullopt;
  // Whether useradd succeeded is judged only by the second lookup below, not by its status.
  if (::getpwnam(name.c_str()) == nullptr) {
    std::string output;
    RunProgram({"useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent", "--shell",
                "/usr/sbin/nologin", "--user-group", name},
               &output);
  }
  const passwd* entry = ::getpwnam(name.c_str());
  if (entry == nullptr) return std::nullopt;
  TestUser user;
  user.name = name;
  user.uid = entry->pw_uid;
  user.gid = entry->pw_gid;
  char pattern[] = "/tmp/orlix-user-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return std::nullopt;
  user.config = pattern;
  if (::chown(pattern, user.uid, user.gid) != 0) return std::nullopt;
  return user;
}

void RemoveTestUserConfig(const TestUser& user) {
  // Removes only a folder EnsureTestUser made; an empty or other path is left alone.
  if (user.config.rfind("/tmp/orlix-user-", 0) == 0) fs::remove_all(user.config);
}

StartedProgram StartAs(const TestUser& user, const std::vector<std::string>& argv) {
  StartedProgram program;
  char pattern[] = "/tmp/orlix-run-XXXXXX";
  const int fd = ::mkstemp(pattern);
  // The pid stays -1 here, so Finish returns -1 without waiting.
  if (fd < 0) return program;
  program.output_path = pattern;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::close(fd);
    ::setenv("HOME", user.config.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", user.config.c_str(), 1);
    ::setenv("USER", user.name.c_str(), 1);
    ::setenv("LOGNAME", user.name.c_str(), 1);
    ::unsetenv("TMPDIR");
    // Groups and gid must change before the uid: once root is given up they no longer can. Exit
    // 126 (or 127 when exec fails) reaches Finish as the status.
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) ::_exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(fd);
  program.pid = pid;
  return program;
}

int Finish(const StartedProgram& program, std::string* out) {
  if (program.pid <= 0) return -1;
  int status = 0;
  ::waitpid(program.pid, &status, 0);
  // Read only after waitpid, so the child's whole output is in the file.
  if (out != nullptr) *out = ReadFile(program.output_path);
  ::unlink(program.output_path.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunAs(const TestUser& user, const std::vector<std::string>& argv, std::string* out) {
  return Finish(StartAs(user, argv), out);
}

}  // namespace orlix::cups_test
