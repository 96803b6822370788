// PPDFileStream: reads a PPDFile in chunks of 1,000,000 bytes and hands out
// its lines; a line split by a chunk boundary comes back whole.
#pragma once

#include <cstddef>
#include <memory>

#include "ppdx/ppd_stream.h"

class PPDFile;

class PPDFileStream : public PPDStream {
 public:
  static constexpr std::size_t kChunkSize = 1000000;

  // With `buffered` true allocates the chunk buffer and loads the first
  // chunk; without a buffer the stream yields no data. A null file starts
  // bad, as does a file that cannot be opened or read.
  PPDFileStream(PPDFile* file, bool buffered);
  ~PPDFileStream() override;
  PPDFileStream(const PPDFileStream&) = delete;
  PPDFileStream& operator=(const PPDFileStream&) = delete;

  // Loads the next chunk.
  void Setup();
  bool GetLine(char* line) override;
  // Reads the first line of a freshly loaded chunk and appends it to `line`.
  bool FixLine(char* line);

 private:
  PPDFile* file_;                    // not owned
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = kChunkSize;  // bytes in buffer_
  bool chunked_ = false;
  long next_offset_ = 0;             // where the next chunk starts in the file
};
