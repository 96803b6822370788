// PPDStream: a cursor over bytes it does not own, reading characters and
// lines of a PPD.
//
// Lines are cut at CR or LF (the terminator is consumed, so CR LF gives a line
// and then an empty line) and hold at most 255 bytes. The line
// "*% End of PPD file" sets a process-wide end-of-document marker; while it is
// set every GetLine of every stream returns an empty line and false, which
// ends any parse. The panel clears the marker when it is created.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ppdx/stop_bytes.h"

class PPDStream {
 public:
  enum : int32_t { kGood = 0, kBad = 1, kEndOfFile = 2 };

  // Empty and good.
  PPDStream() = default;
  // Starts bad when `bytes` is null or `length` is below 1.
  PPDStream(const char* bytes, long length) { Setup(bytes, length); }
  virtual ~PPDStream() = default;
  PPDStream(const PPDStream&) = default;
  PPDStream& operator=(const PPDStream&) = default;

  // Re-points the stream at `bytes`. (Inline: a stream is set up over
  // every line a block reader takes.)
  void Setup(const char* bytes, long length) {
    line_ends_known_ = false;
    if (bytes != nullptr && length > 0) {
      begin_ = cursor_ = bytes;
      end_ = bytes + length;
      status_ = kGood;
    } else {
      begin_ = cursor_ = end_ = nullptr;
      status_ = kBad;
    }
  }

  // Stores the next byte and advances; at the end stores 0xFF, sets end of
  // file and returns false. (Inline: the token readers call it per byte.)
  bool GetChar(char& c) {
    if (cursor_ >= end_) {
      status_ = kEndOfFile;
      c = static_cast<char>(0xFF);
      return false;
    }
    c = *cursor_++;
    status_ = kGood;
    return true;
  }
  // Advances over bytes up to `max`, the end, or the first byte in `stop`,
  // which stays unread. Returns the count.
  std::size_t SkipRun(std::size_t max, const StopBytes& stop) {
    const char* p = cursor_;
    const char* limit = end_ - p > static_cast<std::ptrdiff_t>(max) ? p + max : end_;
    if (!SkipToStopByte(begin_, p, limit, stop)) {
      // Four bytes a step while four are left (one test for the four), then
      // byte by byte.
      auto stops = [&stop](char c) -> int { return stop.table[static_cast<unsigned char>(c)]; };
      while (limit - p >= 4 && !(stops(p[0]) | stops(p[1]) | stops(p[2]) | stops(p[3]))) p += 4;
      while (p < limit && !stops(*p)) ++p;
    }
    std::size_t count = static_cast<std::size_t>(p - cursor_);
    if (count > 0) status_ = kGood;
    cursor_ = p;
    return count;
  }
  // The next unread byte's address (the end when all are read).
  const char* Cursor() const { return cursor_; }
  // The next byte as a signed char widened to int, or -1 at the end.
  int PeekChar() const {
    if (cursor_ >= end_) return -1;
    return static_cast<signed char>(*cursor_);
  }
  // Advances over spaces and tabs.
  void SkipWhiteSpace();
  // Reads one line into `line` (room for kLineSizeLimit bytes), terminated.
  // True when the line ended with CR or LF; false at the end of the data,
  // for a line cut at 255 bytes, a 0xFF byte, or after the end marker.
  virtual bool GetLine(char* line);
  // The length of the line the last GetLine stored, as a C string (up to
  // the first NUL byte the line holds): the readers that take lines measure
  // each one, so GetLine measures it as it stores it.
  std::size_t LineSize() const { return line_size_; }

  int32_t Status() const { return status_; }
  bool EndOfFile() const { return status_ == kEndOfFile; }
  bool Good() const { return status_ == kGood; }
  bool Bad() const { return status_ == kBad; }
  // True when every byte has been read.
  bool AtEnd() const { return cursor_ >= end_; }
  // How many bytes are left to read.
  std::size_t Remaining() const { return cursor_ < end_ ? static_cast<std::size_t>(end_ - cursor_) : 0; }

  // True when the line GetLine read last is the empty line that the LF of a
  // CR LF line end leaves behind (the CR ended the line before it). Readers
  // that take "the next line" skip it, so CR LF reads like LF.
  bool IsCRLFRemainder() const { return crlf_remainder_; }

  // The process-wide end-of-document marker.
  static bool EndOfDocumentSeen();
  static void ClearEndOfDocument();

 protected:
  const char* begin_ = nullptr;
  const char* end_ = nullptr;
  const char* cursor_ = nullptr;
  int32_t status_ = kGood;
  bool after_cr_ = false;        // the last terminator consumed was a CR
  bool crlf_remainder_ = false;  // see IsCRLFRemainder
  std::size_t line_size_ = 0;    // see LineSize

 private:
  // Which of the rarer line ends occur anywhere in the bytes, learnt at the
  // first GetLine: a file without CR or 0xFF bytes (most are) needs only
  // the search for LF on each line, and one without NUL bytes has lines as
  // long as the bytes stored.
  void LearnLineEnds();
  bool line_ends_known_ = false;
  bool has_cr_ = true;
  bool has_ff_ = true;
  bool has_nul_ = true;
};
