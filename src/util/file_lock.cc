/*
 * Builds each queue's lock path in the bidi folder, creates that file when it is missing, and
 * holds an exclusive flock on it for a FileLock's lifetime. FileLock only opens an existing file,
 * so MakeLockFile must come first.
 */
#include "util/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "util/queue_folders.h"

namespace orlix {

std::string AddressListLockPath(const std::string& queue) {
  const std::string name = queue + ".lock";
  // An empty queue, or a ".lock" name that fails IsPlainFileName, gives the empty path, which both
  // FileLock and MakeLockFile treat as failure.
  if (queue.empty() || !IsPlainFileName(name)) return {};
  return DriverQueueFolders().bidi + name;
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) {
  if (path.empty()) return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  const auto end = std::chrono::steady_clock::now() + wait;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK and EINTR retry every 20 ms until `wait` ends, and any other error gives up at
    // once. A zero wait still tries once.
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end) {
      ::close(fd);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  fd_ = fd;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

bool MakeLockFile(const std::string& path) {
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ::fchmod(fd, 0644);  // readable by every user whatever the umask
    ::close(fd);
    return true;
  }
  struct stat st {};
  // An existing regular file counts as success, but lstat makes a link at that path fail.
  return errno == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace orlix
