// PPDFileStream: chunked reading of a PPD file.
#include "ppdx/ppd_file_stream.h"

#include <cstring>
#include <new>

#include "ppdx/ppd_file.h"
#include "ppdx/ppd_limits.h"

PPDFileStream::PPDFileStream(PPDFile* file, bool buffered) : file_(file) {
  if (file_ == nullptr) {
    status_ = kBad;
    return;
  }
  if (!buffered) return;
  chunked_ = true;
  if (!file_->dataForkOpen() && file_->openDataFork(fsRdPerm) != orlix::kFileNoErr) {
    status_ = kBad;
    return;
  }
  // A file smaller than a chunk gets a buffer of its own size: a whole chunk
  // is a fresh mapping of a megabyte, which costs more than parsing a
  // typical PPD. A file that grows meanwhile is still read in chunks.
  const long size = file_->dataForkSize();
  file_size_ = size;
  capacity_ = (size >= 0 && static_cast<std::size_t>(size) < kChunkSize) ? static_cast<std::size_t>(size) + 1
                                                                         : kChunkSize;
  // A failed allocation leaves a good stream without data: the parse then
  // reads nothing.
  buffer_.reset(new (std::nothrow) char[capacity_]);
  Setup();
}

PPDFileStream::~PPDFileStream() = default;

void PPDFileStream::Setup() {
  if (!buffer_ || file_ == nullptr) return;
  if (!file_->dataForkOpen() && file_->openDataFork(fsRdPerm) != orlix::kFileNoErr) {
    status_ = kBad;
    return;
  }
  // The last chunk of a larger file gets a buffer of its own size as well:
  // the model is nearly built by then, so this is where the parse peaks.
  // Without the memory for it the whole chunk buffer serves on.
  if (next_offset_ > 0) {
    const long size = file_->dataForkSize();
    if (size >= next_offset_ && static_cast<std::size_t>(size - next_offset_) + 1 < capacity_) {
      const std::size_t rest = static_cast<std::size_t>(size - next_offset_) + 1;
      if (std::unique_ptr<char[]> smaller{new (std::nothrow) char[rest]}) {
        buffer_ = std::move(smaller);
        capacity_ = rest;
      }
    }
  }
  // Chunks follow each other: read at the running offset rather than from
  // the start of the fork, so a file larger than one chunk is read once.
  long count = static_cast<long>(capacity_);
  int16_t result = file_->dataForkReadWithOffset(buffer_.get(), &count, next_offset_);
  if (result != orlix::kFileNoErr && result != orlix::kFileEOFErr) {
    status_ = kBad;
    return;
  }
  next_offset_ += count;
  PPDStream::Setup(buffer_.get(), count);
}

bool PPDFileStream::GetLine(char* line) {
  if (line == nullptr) return false;
  bool ended;
  if (peeked_) {
    peeked_ = false;
    std::memcpy(line, peeked_line_, sizeof peeked_line_);
    crlf_remainder_ = peeked_remainder_;
    line_size_ = peeked_size_;
    ended = peeked_result_;
  } else {
    ended = ReadLine(line);
  }
  if (!ended) end_reported_ = true;
  return ended;
}

bool PPDFileStream::PeekLine(char* line) {
  if (line == nullptr) return false;
  if (!peeked_) {
    peeked_result_ = ReadLine(peeked_line_);
    peeked_remainder_ = crlf_remainder_;
    peeked_size_ = line_size_;
    peeked_ = true;
  }
  std::memcpy(line, peeked_line_, sizeof peeked_line_);
  line_size_ = peeked_size_;
  return peeked_result_;
}

bool PPDFileStream::ReadLine(char* line) {
  bool ended = PPDStream::GetLine(line);
  if (!chunked_ || ended) return ended;
  if (!AtEnd() || EndOfDocumentSeen()) return false;  // cut at 255 bytes, or the end marker
  Setup();
  return FixLine(line);
}

bool PPDFileStream::FixLine(char* line) {
  char scratch[kLineSizeLimit];
  bool ended = PPDStream::GetLine(scratch);
  // The two halves together still fit one line buffer; a longer line is cut
  // like any other overlong line.
  std::size_t have = std::strlen(line);
  std::size_t add = std::strlen(scratch);
  if (have + add > kMaxTokenBytes) {
    add = kMaxTokenBytes - have;
    ended = false;
  }
  std::memcpy(line + have, scratch, add);
  line[have + add] = '\0';
  line_size_ = have + add;
  return ended;
}
