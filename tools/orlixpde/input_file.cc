// Checks on the input files the subcommands are given.
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orlixpde {

std::string UnreadableReason(const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat info;
  std::string reason;
  if (::fstat(fd, &info) != 0) {
    reason = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    reason = std::strerror(EISDIR);
  } else {
    char byte;
    if (::read(fd, &byte, 1) < 0) reason = std::strerror(errno);
  }
  ::close(fd);
  return reason;
}

}  // namespace orlixpde
