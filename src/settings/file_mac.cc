// FileMac over POSIX files.
#include "settings/file_mac.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orlix {

// Only the listed errno values get a closer code; every other value is reported as an I/O error.
int16_t FileStatusFromErrno(int error) {
  switch (error) {
    case 0: return kFileNoErr;
    case ENOENT:
    case ENOTDIR: return kFileNotFoundErr;
    case EACCES:
    case EPERM:
    case EROFS: return kFilePermErr;
    case EEXIST: return kFileDuplicateErr;
    case EINVAL:
    case ENAMETOOLONG: return kFileParamErr;
    default: return kFileIOErr;
  }
}

}  // namespace orlix

namespace {

bool UsableName(const std::string& name) {
  // '.' and '..' name directories, not files; 255 bytes is the limit for one name.
  return !name.empty() && name.size() <= 255 && name != "." && name != "..";
}

}  // namespace

// A slash in the name would make it a path rather than one component, so the object is invalid;
// the path is still built.
FileMac::FileMac(const std::string& directory, const std::string& name)
    : valid_(UsableName(name) && name.find('/') == std::string::npos),
      path_(directory.empty() ? name : directory + "/" + name),
      directory_(directory),
      name_(name) {}

// The last component becomes the name. A root-level file such as "/x" gets "/" as its directory,
// and a bare name gets an empty directory.
FileMac::FileMac(const std::string& fileReference) : path_(fileReference) {
  std::size_t slash = fileReference.find_last_of('/');
  if (slash == std::string::npos) {
    name_ = fileReference;
  } else {
    directory_ = slash == 0 ? "/" : fileReference.substr(0, slash);
    name_ = fileReference.substr(slash + 1);
  }
  valid_ = UsableName(name_);
}

FileMac::~FileMac() {
  // Closing here keeps a destroyed object from keeping its descriptor open.
  if (data_fork_open_) closeDataFork();
}

void FileMac::getFileInfo(std::string& fileReference) { fileReference = path_; }

void FileMac::getFileInfo(std::string& directory, std::string& name) {
  directory = directory_;
  name = name_;
}

const std::string& FileMac::getFileInfo() { return path_; }

void FileMac::getFileName(std::string& name) { name = name_; }

bool FileMac::exists() {
  struct stat info;
  return valid_ && ::stat(path_.c_str(), &info) == 0;
}

int16_t FileMac::openDataFork(int8_t permission) {
  if (data_fork_open_) closeDataFork();
  int flags = O_RDONLY;
  if (permission == fsWrPerm) flags = O_WRONLY;
  // fsCurPerm first asks for read and write; when that open fails, it falls back to read-only
  // below.
  if (permission == fsRdWrPerm || permission == fsCurPerm) flags = O_RDWR;
  int fd = valid_ ? ::open(path_.c_str(), flags | O_CLOEXEC) : -1;
  if (fd < 0 && permission == fsCurPerm && valid_) fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    data_fork_open_ = false;
    // An invalid object never calls open, so errno says nothing about it; it reports a parameter
    // error instead.
    return SetError(valid_ ? orlix::FileStatusFromErrno(errno) : int16_t{orlix::kFileParamErr});
  }
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {  // a directory has no data fork
    ::close(fd);
    data_fork_open_ = false;
    return SetError(orlix::kFileNotFoundErr);
  }
  data_fd_ = fd;
  data_fork_open_ = true;
  return SetError(orlix::kFileNoErr);
}

int16_t FileMac::closeDataFork() {
  if (!data_fork_open_) return orlix::kFileNotOpenErr;
  // The descriptor and flag are reset whatever close returns, so the object never keeps a
  // descriptor that close was already called on.
  int result = ::close(data_fd_);
  data_fd_ = -1;
  data_fork_open_ = false;
  return SetError(result == 0 ? orlix::kFileNoErr : orlix::kFileIOErr);
}

int16_t FileMac::createDataFork() {
  if (!valid_) return SetError(orlix::kFileParamErr);
  // O_EXCL makes creation fail with EEXIST (kFileDuplicateErr) when the file exists; the new file
  // is closed at once and must be opened with openDataFork.
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return SetError(orlix::FileStatusFromErrno(errno));
  ::close(fd);
  return SetError(orlix::kFileNoErr);
}

int FileMac::getDataForkRefNum() { return data_fork_open_ ? data_fd_ : -1; }

bool FileMac::dataForkOpen() { return data_fork_open_; }

int16_t FileMac::dataForkWrite(const void* bytes, long count) {
  if (!data_fork_open_) return orlix::kFileNotOpenErr;
  if (bytes == nullptr || count < 0) return SetError(orlix::kFileParamErr);
  const char* p = static_cast<const char*>(bytes);
  long done = 0;
  while (done < count) {
    // pwrite at offset `done` writes from the file's start without moving the descriptor's offset;
    // the loop continues partial writes and retries interrupted ones. Bytes beyond `count` in a
    // longer file are left in place.
    ssize_t n = ::pwrite(data_fd_, p + done, static_cast<size_t>(count - done), done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return SetError(orlix::FileStatusFromErrno(errno));
    done += n;
  }
  return SetError(orlix::kFileNoErr);
}

int16_t FileMac::dataForkRead(void* bytes, long* count) {
  return dataForkReadWithOffset(bytes, count, 0);
}

int16_t FileMac::dataForkReadWithOffset(void* bytes, long* count, long offset) {
  if (!data_fork_open_) return orlix::kFileNotOpenErr;
  if (bytes == nullptr || count == nullptr || *count < 0 || offset < 0) {
    return SetError(orlix::kFileParamErr);
  }
  char* p = static_cast<char*>(bytes);
  long wanted = *count;
  long done = 0;
  while (done < wanted) {
    // Reads at offset + done; a partial read continues and an interrupted one is retried.
    ssize_t n = ::pread(data_fd_, p + done, static_cast<size_t>(wanted - done), offset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *count = done;
      return SetError(orlix::FileStatusFromErrno(errno));
    }
    // A zero result is the end of the file, so the loop stops with what it has.
    if (n == 0) break;
    done += n;
  }
  *count = done;
  // Example: asking for 100 bytes from a 60-byte file sets *count to 60 and returns kFileEOFErr.
  return SetError(done < wanted ? orlix::kFileEOFErr : orlix::kFileNoErr);
}

long FileMac::dataForkSize() {
  struct stat info;
  // Only a regular file has a size here; any other kind reports -1.
  if (!data_fork_open_ || ::fstat(data_fd_, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<long>(info.st_size);
}

// Opening always fails with resource-not-found and records it; closing reports that no fork is
// open and leaves the last error unchanged.
int16_t FileMac::OpenResourceFork(int8_t) { return SetError(orlix::kFileResNotFoundErr); }

int16_t FileMac::CloseResourceFork() { return orlix::kFileNotOpenErr; }
