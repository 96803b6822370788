// Memory and file byte streams for the settings container.
#include "settings/data_stream.h"

#include <sys/stat.h>

#include <cstring>

namespace orlix {

bool MemoryDataStream::Write(const void* bytes, unsigned long count) {
  // Zero bytes succeed even with a null pointer, because nothing is read from it.
  if (count == 0) return true;
  if (!bytes) return false;
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  try {
    // The bytes are appended at the end whatever the read cursor is; a bad_alloc from growing
    // becomes false.
    bytes_.insert(bytes_.end(), first, first + count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool MemoryDataStream::Read(void* bytes, unsigned long count) {
  if (count == 0) return true;
  // Length() is the count after the cursor, so a read never runs past the end.
  if (!bytes || count > Length()) return false;
  std::memcpy(bytes, bytes_.data() + position_, count);
  position_ += count;
  return true;
}

FileDataStream::FileDataStream(const std::string& path, Mode mode)
    : file_(std::fopen(path.c_str(), mode == Mode::kRead ? "rb" : "wb")) {}

bool FileDataStream::Write(const void* bytes, unsigned long count) {
  if (!file_ || (count > 0 && !bytes)) return false;
  // A short fwrite and a failed flush both give false.
  return std::fwrite(bytes, 1, count, file_.get()) == count && std::fflush(file_.get()) == 0;
}

bool FileDataStream::Read(void* bytes, unsigned long count) {
  if (!file_ || (count > 0 && !bytes)) return false;
  return std::fread(bytes, 1, count, file_.get()) == count;
}

unsigned long FileDataStream::Length() const {
  if (!file_) return 0;
  struct stat info {};
  // What remains is the file size minus the current position; it is 0 when either cannot be read
  // or when the position lies past the end.
  const long position = std::ftell(file_.get());
  if (fstat(fileno(file_.get()), &info) != 0 || position < 0 || info.st_size < position) return 0;
  return static_cast<unsigned long>(info.st_size - position);
}

}  // namespace orlix
