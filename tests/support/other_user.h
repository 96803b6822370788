// Running part of a test as another local account: the way two people share
// one machine. Only root can switch accounts; elsewhere the tests that need
// it skip. Accounts are made once (useradd, no home, no login shell) and
// left in place for later runs.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

extern char** environ;

namespace orlix::testsupport {

struct LocalUser {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
};

// The account `name`, made when missing; none when not root or when it
// cannot be made.
inline std::optional<LocalUser> TestUser(const std::string& name) {
  if (::geteuid() != 0) return std::nullopt;
  if (::getpwnam(name.c_str()) == nullptr) {
    const char* argv[] = {"useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", name.c_str(),
                          nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "useradd", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return std::nullopt;
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  const passwd* entry = ::getpwnam(name.c_str());
  if (entry == nullptr) return std::nullopt;
  return LocalUser{name, entry->pw_uid, entry->pw_gid};
}

// Starts `body` in a child process as `user` (its own groups only, no
// inherited XDG_RUNTIME_DIR, TMPDIR or XDG_CONFIG_HOME); -1 when it could
// not start.
inline pid_t StartAs(const LocalUser& user, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (::initgroups(user.name.c_str(), user.gid) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
    ::_exit(255);
  ::unsetenv("XDG_RUNTIME_DIR");
  ::unsetenv("TMPDIR");
  ::unsetenv("XDG_CONFIG_HOME");
  ::_exit(body() & 0x7F);
}

// The result of a child StartAs started: `body`'s value, or -1 when the
// child could not switch or died.
inline int FinishAs(pid_t pid) {
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

// Runs `body` as `user` and waits for it.
inline int RunAs(const LocalUser& user, const std::function<int()>& body) { return FinishAs(StartAs(user, body)); }

}  // namespace orlix::testsupport
