/*
 * Writes, checks and reads files with POSIX calls that report failures instead of leaving partial
 * files behind. ReplaceFileAtomically writes to a mkostemp temporary in the target's folder, sets
 * the mode, writes the bytes, optionally fsyncs, closes and renames over the target, unlinking the
 * temporary on any failure. WriteFileAtomically splits a path into folder and name for it.
 * HoldsExactly lets a caller skip a rewrite when owner, mode, size and content already match, and
 * WriteNewFileExclusively only creates a new file. ReadOwnedFile reads only after fstat on the
 * opened descriptor confirms type, owner, write bits and size.
 */
#include "util/safe_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/log.h"

namespace orlix {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Hands the descriptor over so the destructor no longer closes it; this is used where the result
  // of close must itself be checked.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Loops because write may store fewer bytes than asked. EINTR retries, and any other error returns
// false with errno set.
bool WriteAll(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// Leaves `error` in errno: the caller may name the reason too, whatever the
// log sink did to errno (syslog may change it).
void LogFailure(const char* what, const std::string& path, int error) {
  LogLine(LogLevel::kError, std::string("cannot ") + what + " '" + path + "': " + std::strerror(error));
  errno = error;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& folder, std::string_view name, std::string_view bytes, mode_t mode,
                           std::string* error, Durability durability) {
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  const std::string target = base + std::string(name);
  // The temporary starts with a dot and sits in the target's folder, because rename replaces
  // atomically only within one file system. For folder "/q/" and name "a" the pattern is
  // "/q/.a.XXXXXX".
  std::string temporary = base + "." + std::string(name) + ".XXXXXX";
  // mkostemp replaces the X's and creates the file with mode 0600; the fchmod below then sets the
  // requested mode regardless of the umask.
  FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  auto fail = [&](const char* what) {
    // errno is saved first because unlink may change it. The temporary is removed only when it was
    // created.
    const int saved = errno;
    if (error != nullptr) *error = std::string(what) + " '" + target + "': " + std::strerror(saved);
    if (fd.get() >= 0) ::unlink(temporary.c_str());
    return false;
  };
  if (fd.get() < 0) return fail("cannot create a temporary file for");
  if (::fchmod(fd.get(), mode) != 0) return fail("cannot set the permissions of");
  if (!WriteAll(fd.get(), bytes)) return fail("cannot write");
  // On disk before the rename, so a crash leaves the old file or the new one.
  if (durability == Durability::kOnDisk && ::fsync(fd.get()) != 0) return fail("cannot flush");
  if (::close(fd.release()) != 0) {
    ::unlink(temporary.c_str());
    return fail("cannot close");
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    // errno is saved and restored so that fail reports the reason for the rename failing, not for
    // the unlink.
    const int saved = errno;
    ::unlink(temporary.c_str());
    errno = saved;
    return fail("cannot rename onto");
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode, std::string* error,
                         Durability durability) {
  const std::size_t slash = path.rfind('/');
  // For "/a" the folder is "/", for "a" it is ".", and for "d/a" it is "d". A path ending in '/'
  // has an empty name and is refused.
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) {
    if (error != nullptr) *error = "no file name in '" + path + "'";
    return false;
  }
  return ReplaceFileAtomically(folder, name, bytes, mode, error, durability);
}

bool HoldsExactly(const std::string& path, std::string_view bytes, mode_t mode) {
  // O_NOFOLLOW makes open fail on a link at the last component, and O_NONBLOCK keeps open from
  // waiting on a FIFO.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 07777) != mode || static_cast<std::size_t>(info.st_size) != bytes.size())
    return false;
  // One spare byte detects a file that grew after fstat: filling it means more bytes than
  // expected, and the answer is false.
  std::string held(bytes.size() + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = ::read(fd.get(), held.data() + got, held.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got == held.size()) return false;  // grew meanwhile
  }
  return std::string_view(held.data(), got) == bytes;
}

bool WriteNewFileExclusively(const std::string& path, std::string_view bytes, mode_t mode) {
  // O_EXCL with O_CREAT fails on any existing entry, including a dangling link, so nothing is
  // overwritten.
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
  // close is always called, but its failure counts only when every step before it succeeded, so
  // the first logged reason is the one kept.
  if (::close(fd) != 0 && ok) {
    LogFailure("close", path, errno);
    ok = false;
  }
  if (!ok) ::unlink(path.c_str());
  return ok;
}

OwnedFileStatus ReadOwnedFile(const std::string& path, std::size_t max_bytes, std::string* bytes) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return OwnedFileStatus::kMissing;
    // With O_NOFOLLOW, a link at the final component fails with ELOOP, which is reported as not
    // regular.
    if (errno == ELOOP) return OwnedFileStatus::kNotRegular;
    return OwnedFileStatus::kUnreadable;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return OwnedFileStatus::kUnreadable;
  if (!S_ISREG(info.st_mode)) return OwnedFileStatus::kNotRegular;
  if (info.st_uid != ::geteuid()) return OwnedFileStatus::kForeignOwner;
  // Files writable by group or others are refused; read bits for others are allowed.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return OwnedFileStatus::kWritableByOthers;
  if (static_cast<std::size_t>(info.st_size) > max_bytes) return OwnedFileStatus::kTooLarge;
  std::string out;
  out.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd.get(), out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // A file that shrank after fstat ends the loop at end of file, and the string is cut to the
  // bytes actually read.
  out.resize(done);
  // With a null bytes pointer every check and read still runs, so a caller can test a file without
  // keeping its contents.
  if (bytes != nullptr) *bytes = std::move(out);
  return OwnedFileStatus::kOk;
}

const char* OwnedFileStatusText(OwnedFileStatus status) {
  switch (status) {
    case OwnedFileStatus::kOk: return "ok";
    case OwnedFileStatus::kMissing: return "missing";
    case OwnedFileStatus::kNotRegular: return "not a regular file";
    case OwnedFileStatus::kForeignOwner: return "owned by another user";
    case OwnedFileStatus::kWritableByOthers: return "writable by others";
    case OwnedFileStatus::kTooLarge: return "too large";
    case OwnedFileStatus::kUnreadable: return "unreadable";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "unknown";
}

}  // namespace orlix
