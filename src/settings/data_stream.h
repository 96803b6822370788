// Byte streams for Settings::Save and Settings::Read: the abstract stream and
// two of our own, over memory and over a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// An abstract byte stream. Settings uses, in this order, the usable check,
// one Write of the flattened bytes (Save), or Length and one Read (Read).
class DataStream {
 public:
  virtual ~DataStream() = default;
  // True when the stream can move bytes at all.
  virtual bool IsUsable() const = 0;
  // Writes `count` bytes; true only when all of them were written.
  virtual bool Write(const void* bytes, unsigned long count) = 0;
  // Reads exactly `count` bytes into `bytes`; false when the stream could not
  // deliver them all (what was read is then unspecified).
  virtual bool Read(void* bytes, unsigned long count) = 0;
  // How many bytes a Read can still deliver from the current position.
  virtual unsigned long Length() const = 0;
};

namespace orlix {

// A stream over a byte vector: writes append, reads advance a cursor.
class MemoryDataStream : public DataStream {
 public:
  MemoryDataStream() = default;
  explicit MemoryDataStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool IsUsable() const override { return true; }
  bool Write(const void* bytes, unsigned long count) override;
  bool Read(void* bytes, unsigned long count) override;
  unsigned long Length() const override { return bytes_.size() - position_; }

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// A stream over a file opened for reading, or created (truncated) for writing.
// Unusable when the file could not be opened.
class FileDataStream : public DataStream {
 public:
  enum class Mode { kRead, kWrite };
  FileDataStream(const std::string& path, Mode mode);

  bool IsUsable() const override { return file_ != nullptr; }
  // Flushes after writing, so a full disk shows up here and not at close.
  bool Write(const void* bytes, unsigned long count) override;
  bool Read(void* bytes, unsigned long count) override;
  unsigned long Length() const override;

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace orlix
