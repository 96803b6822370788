// PPDStream: a cursor over bytes it does not own, reading characters and
// lines of a PPD.
//
// Lines are cut at CR or LF (the terminator is consumed, so CR LF gives a line
// and then an empty line) and hold at most 255 bytes. The line
// "*% End of PPD file" sets a process-wide end-of-document marker; while it is
// set every GetLine of every stream returns an empty line and false, which
// ends any parse. The panel clears the marker when it is created.
#pragma once

#include <cstdint>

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

  // Re-points the stream at `bytes`.
  void Setup(const char* bytes, long length);

  // Stores the next byte and advances; at the end stores 0xFF, sets end of
  // file and returns false.
  bool GetChar(char& c);
  // The next byte as a signed char widened to int, or -1 at the end.
  int PeekChar() const;
  // Advances over spaces and tabs.
  void SkipWhiteSpace();
  // Reads one line into `line` (room for kLineSizeLimit bytes), terminated.
  // True when the line ended with CR or LF; false at the end of the data,
  // for a line cut at 255 bytes, a 0xFF byte, or after the end marker.
  virtual bool GetLine(char* line);

  int32_t Status() const { return status_; }
  bool EndOfFile() const { return status_ == kEndOfFile; }
  bool Good() const { return status_ == kGood; }
  bool Bad() const { return status_ == kBad; }
  // True when every byte has been read.
  bool AtEnd() const { return cursor_ >= end_; }

  // The process-wide end-of-document marker.
  static bool EndOfDocumentSeen();
  static void ClearEndOfDocument();

 protected:
  const char* begin_ = nullptr;
  const char* end_ = nullptr;
  const char* cursor_ = nullptr;
  int32_t status_ = kGood;
};
