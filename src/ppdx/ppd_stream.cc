// PPDStream: characters and lines of PPD text.
#include "ppdx/ppd_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ppdx/ppd_limits.h"
#include "util/log.h"

namespace {

// Process-wide, like the rest of the reader's state: one parse at a time.
bool g_end_of_document = false;

constexpr char kEndOfDocumentLine[] = "*% End of PPD file";

}  // namespace

bool PPDStream::EndOfDocumentSeen() { return g_end_of_document; }

void PPDStream::ClearEndOfDocument() { g_end_of_document = false; }

void PPDStream::LearnLineEnds() {
  const std::size_t size = cursor_ < end_ ? static_cast<std::size_t>(end_ - cursor_) : 0;
  has_cr_ = size > 0 && std::memchr(cursor_, '\r', size) != nullptr;
  has_ff_ = size > 0 && std::memchr(cursor_, 0xFF, size) != nullptr;
  has_nul_ = size > 0 && std::memchr(cursor_, '\0', size) != nullptr;
  line_ends_known_ = true;
}

void PPDStream::SkipWhiteSpace() {
  while (cursor_ < end_ && (*cursor_ == ' ' || *cursor_ == '\t')) ++cursor_;
}

bool PPDStream::GetLine(char* line) {
  if (line == nullptr) return false;
  if (g_end_of_document) {
    orlix::LogLine(orlix::LogLevel::kDebug, "FIT208051");
    crlf_remainder_ = false;
    line[0] = '\0';
    line_size_ = 0;
    return false;
  }
  // Find the terminator (CR, LF, or a 0xFF byte) within the 255 bytes a
  // line may hold, then copy the line at once. Each byte is searched for
  // over what is left before the nearer ones (memchr scans many bytes per
  // step; every line of the file passes here), CR and 0xFF only when the
  // bytes hold any.
  bool ended_by_newline = false;
  bool cut = false;
  const std::size_t available = cursor_ < end_ ? static_cast<std::size_t>(end_ - cursor_) : 0;
  const char* stop = cursor_ + std::min(available, kMaxTokenBytes);
  const char* p = stop;
  if (!line_ends_known_) LearnLineEnds();
  for (int terminator : {int{'\n'}, int{'\r'}, 0xFF}) {
    if (p == cursor_) break;
    if ((terminator == '\r' && !has_cr_) || (terminator == 0xFF && !has_ff_)) continue;
    if (const void* hit = std::memchr(cursor_, terminator, static_cast<std::size_t>(p - cursor_)))
      p = static_cast<const char*>(hit);
  }
  const std::size_t stored = static_cast<std::size_t>(p - cursor_);
  if (stored > 0) std::memcpy(line, cursor_, stored);  // cursor_ is null on an empty stream
  cursor_ = p;
  if (stored > 0) status_ = kGood;
  // A line that stores nothing and ends with the LF right after a CR is what
  // is left of a CR LF line end. A chunk reload between the CR and the LF
  // reads nothing in between, which must not forget the CR.
  const bool after_cr = after_cr_;
  if (stored > 0) after_cr_ = false;
  crlf_remainder_ = false;
  if (p < stop) {
    char c = *cursor_++;  // the terminator is consumed
    status_ = kGood;
    crlf_remainder_ = stored == 0 && c == '\n' && after_cr;
    after_cr_ = c == '\r';
    if (c == '\n' || c == '\r') {
      ended_by_newline = true;
    } else {
      char message[80];
      std::snprintf(message, sizeof message, "PPDStream::GetLine theChar == EOF, i %zu \n", stored);
      orlix::LogLine(orlix::LogLevel::kDebug, message);
    }
  } else if (stored == kMaxTokenBytes) {
    // A line of exactly 255 bytes still ends normally at its terminator.
    int next = PeekChar();
    if (next == '\n' || next == '\r') {
      ++cursor_;
      after_cr_ = next == '\r';
      ended_by_newline = true;
    } else {
      cut = true;
    }
  } else {
    status_ = kEndOfFile;  // the data ran out before a terminator
  }
  line[stored] = '\0';
  line_size_ = has_nul_ ? std::strlen(line) : stored;
  constexpr std::size_t kMarkerLength = sizeof kEndOfDocumentLine - 1;
  // Nearly every line starts with '*', many with "*%": the third byte
  // settles most of them without a call.
  if (!cut && stored >= kMarkerLength && line[2] == ' ' && std::memcmp(line, kEndOfDocumentLine, kMarkerLength) == 0) {
    orlix::LogLine(orlix::LogLevel::kDebug, kEndOfDocumentLine);
    g_end_of_document = true;
    line[0] = '\0';
    line_size_ = 0;
  }
  return ended_by_newline;
}
