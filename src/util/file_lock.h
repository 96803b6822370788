// An advisory lock on a file every party can open for reading (flock works
// on a read-only descriptor): how the users of one queue take turns storing
// its shared address list.
#pragma once

#include <chrono>
#include <string>

namespace orlix {

// "<bidi folder><queue>.lock": the lock of the queue's address list. Empty
// when the queue name cannot name a file.
std::string AddressListLockPath(const std::string& queue);

class FileLock {
 public:
  FileLock() = default;
  // Takes the exclusive lock on `path`, waiting at most `wait`. Not held
  // (held() false) when the file cannot be opened or the wait ran out.
  FileLock(const std::string& path, std::chrono::milliseconds wait);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Makes the lock file `path` (mode 0644, never following a link) when it
// is missing. False when it is missing afterwards.
bool MakeLockFile(const std::string& path);

}  // namespace orlix
