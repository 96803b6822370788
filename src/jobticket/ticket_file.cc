/*
 * Creates a ticket file in one guarded sequence: exclusive open without following links, fchmod to
 * force the mode, a write loop, then close. Any failing step is logged with strerror, the later
 * steps are skipped and the path is unlinked.
 */
#include "jobticket/ticket_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/log.h"

namespace orlix {

namespace {

void LogFailure(const char* what, const std::string& path, int error) {
  LogLine(LogLevel::kError, std::string("job ticket: cannot ") + what + " '" + path + "': " + std::strerror(error));
}

}  // namespace

bool WriteNewFileExclusively(const std::string& path, std::string_view bytes, mode_t mode) {
  // O_EXCL makes open fail when the path already exists, and O_CLOEXEC keeps the descriptor out of
  // child processes.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    LogFailure("create", path, errno);
    return false;
  }
  bool ok = true;
  // The umask may have taken bits away that the queue's filter needs.
  if (::fchmod(fd, mode) != 0) {
    LogFailure("set the permissions of", path, errno);
    ok = false;
  }
  std::size_t written = 0;
  // write may accept fewer bytes than asked, so the loop resumes from the running count; EINTR
  // retries without advancing.
  while (ok && written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      LogFailure("write", path, errno);
      ok = false;
    } else {
      written += static_cast<std::size_t>(n);
    }
  }
  // A close error is logged only when nothing failed before, so the first cause is the one
  // reported.
  if (::close(fd) != 0 && ok) {
    LogFailure("close", path, errno);
    ok = false;
  }
  // O_EXCL guarantees this call created the file, so only a file made here is removed.
  if (!ok) ::unlink(path.c_str());
  return ok;
}

}  // namespace orlix
