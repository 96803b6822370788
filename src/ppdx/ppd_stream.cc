// PPDStream: characters and lines of PPD text.
#include "ppdx/ppd_stream.h"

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

void PPDStream::Setup(const char* bytes, long length) {
  if (bytes != nullptr && length > 0) {
    begin_ = cursor_ = bytes;
    end_ = bytes + length;
    status_ = kGood;
  } else {
    begin_ = cursor_ = end_ = nullptr;
    status_ = kBad;
  }
}

bool PPDStream::GetChar(char& c) {
  if (cursor_ >= end_) {
    status_ = kEndOfFile;
    c = static_cast<char>(0xFF);
    return false;
  }
  c = *cursor_++;
  status_ = kGood;
  return true;
}

int PPDStream::PeekChar() const {
  if (cursor_ >= end_) return -1;
  return static_cast<signed char>(*cursor_);
}

void PPDStream::SkipWhiteSpace() {
  while (cursor_ < end_ && (*cursor_ == ' ' || *cursor_ == '\t')) ++cursor_;
}

bool PPDStream::GetLine(char* line) {
  if (line == nullptr) return false;
  if (g_end_of_document) {
    orlix::LogLine(orlix::LogLevel::kDebug, "FIT208051");
    line[0] = '\0';
    return false;
  }
  std::size_t stored = 0;
  bool ended_by_newline = false;
  bool cut = false;
  for (;;) {
    if (stored == kMaxTokenBytes) {
      // A line of exactly 255 bytes still ends normally at its terminator.
      int next = PeekChar();
      if (next == '\n' || next == '\r') {
        ++cursor_;
        ended_by_newline = true;
      } else {
        cut = true;
      }
      break;
    }
    char c;
    if (!GetChar(c)) break;
    if (c == '\n' || c == '\r') {
      ended_by_newline = true;
      break;
    }
    if (static_cast<unsigned char>(c) == 0xFF) {
      char message[80];
      std::snprintf(message, sizeof message, "PPDStream::GetLine theChar == EOF, i %zu \n", stored);
      orlix::LogLine(orlix::LogLevel::kDebug, message);
      break;
    }
    line[stored++] = c;
  }
  line[stored] = '\0';
  if (!cut && std::strncmp(line, kEndOfDocumentLine, sizeof kEndOfDocumentLine - 1) == 0) {
    orlix::LogLine(orlix::LogLevel::kDebug, kEndOfDocumentLine);
    g_end_of_document = true;
    line[0] = '\0';
  }
  return ended_by_newline;
}
