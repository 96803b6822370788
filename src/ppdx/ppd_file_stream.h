// PPDFileStream: reads a PPDFile in chunks of 1,000,000 bytes and hands out
// its lines; a line split by a chunk boundary comes back whole.
#pragma once

#include <cstddef>
#include <memory>

#include "ppdx/ppd_limits.h"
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
  // A line given back by PeekLine comes first.
  bool GetLine(char* line) override;
  // The line the next GetLine will return, and its result, without consuming
  // it. The line is held apart from the chunk buffer, so it survives the
  // chunk reload that reading it may need. Only GetLine sees a held line;
  // the byte readers (GetChar, PeekChar, the token readers on this stream)
  // do not, so they must not run between a peek and the GetLine after it.
  bool PeekLine(char* line);
  // True once GetLine has returned false (an unterminated last line, a line
  // cut at 255 bytes, the end marker): the parse takes that as the end of
  // the document, and no reader reads on.
  bool EndReported() const { return end_reported_; }
  // The file's size when the stream opened it; -1 when unknown (a stream
  // without buffer, or a file that is no regular file).
  long FileSize() const { return file_size_; }
  // Reads the first line of a freshly loaded chunk and appends it to `line`.
  bool FixLine(char* line);

 private:
  // GetLine of the chunks, without the held line.
  bool ReadLine(char* line);

  PPDFile* file_;                    // not owned
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = kChunkSize;  // bytes in buffer_
  bool chunked_ = false;
  long file_size_ = -1;
  long next_offset_ = 0;             // where the next chunk starts in the file
  bool end_reported_ = false;
  // The line PeekLine read ahead, with GetLine's result and the CR LF state.
  bool peeked_ = false;
  bool peeked_result_ = false;
  bool peeked_remainder_ = false;
  std::size_t peeked_size_ = 0;
  char peeked_line_[kLineSizeLimit] = "";
};
