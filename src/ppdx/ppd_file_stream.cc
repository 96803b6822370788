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
  // A failed allocation leaves a good stream without data: the parse then
  // reads nothing.
  buffer_.reset(new (std::nothrow) char[kChunkSize]);
  chunked_ = true;
  Setup();
}

PPDFileStream::~PPDFileStream() = default;

void PPDFileStream::Setup() {
  if (!buffer_ || file_ == nullptr) return;
  if (!file_->dataForkOpen() && file_->openDataFork(fsRdPerm) != orlix::kFileNoErr) {
    status_ = kBad;
    return;
  }
  // Chunks follow each other: read at the running offset rather than from
  // the start of the fork, so a file larger than one chunk is read once.
  long count = static_cast<long>(kChunkSize);
  int16_t result = file_->dataForkReadWithOffset(buffer_.get(), &count, next_offset_);
  if (result != orlix::kFileNoErr && result != orlix::kFileEOFErr) {
    status_ = kBad;
    return;
  }
  next_offset_ += count;
  PPDStream::Setup(buffer_.get(), count);
}

bool PPDFileStream::GetLine(char* line) {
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
  return ended;
}
