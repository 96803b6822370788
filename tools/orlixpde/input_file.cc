// Checks on the input files the subcommands are given.
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

namespace orlixpde {

std::string UnreadableReason(const char* path) {
  // Opening alone is not enough, since a directory opens read-only on POSIX; fstat and a one-byte
  // read follow.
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
    // An empty file reads 0 bytes, which counts as readable.
    if (::read(fd, &byte, 1) < 0) reason = std::strerror(errno);
  }
  ::close(fd);
  return reason;
}

std::string NotAPPDReason(const char* path) {
  std::ifstream in(path, std::ios::binary);
  char head[16] = {};
  in.read(head, sizeof head);
  const std::streamsize n = in.gcount();
  // A file that cannot be opened also reads 0 bytes and is reported as "empty file".
  if (n == 0) return "empty file";
  // A byte-order mark may stand before the first keyword.
  std::string_view text(head, static_cast<std::size_t>(n));
  // After a 3-byte mark the 11-byte keyword still fits in the 16 bytes read.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (text.substr(0, 11) != "*PPD-Adobe:") return "not a PPD file (it does not begin with *PPD-Adobe:)";
  return {};
}

}  // namespace orlixpde
