// CFileHdlr: collect text, then write it to the file in one go.
#include "serverdata/file_hdlr.h"

#include <sstream>

// An empty path opens no file; in that case, and when fopen fails, Commit returns -1 and the text
// piles up until Discard.
CFileHdlr::CFileHdlr(std::string_view path) : path_(path) {
  if (!path_.empty()) file_.reset(std::fopen(path_.c_str(), "wb"));
}

// This constructor opens no file, so Commit on this object returns -1; the mode argument is not
// used.
CFileHdlr::CFileHdlr(std::string_view path, std::string_view /*mode*/) : path_(path) {}

long CFileHdlr::AddString(std::string_view text) {
  buffer_.append(text);
  return static_cast<long>(text.size());
}

long CFileHdlr::AddInt(long value) {
  std::ostringstream text;
  text << value;
  return AddString(text.str());
}

long CFileHdlr::AddFloat(double value) {
  std::ostringstream text;
  text << value;
  return AddString(text.str());
}

// The whole buffer is cleared even when fwrite wrote fewer bytes; the return value is the count
// actually written.
long CFileHdlr::Commit() {
  if (file_ == nullptr || buffer_.empty()) return -1;
  std::size_t written = std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get());
  std::fflush(file_.get());
  buffer_.clear();
  return static_cast<long>(written);
}

long CFileHdlr::Discard() {
  if (buffer_.empty()) return -1;
  long dropped = static_cast<long>(buffer_.size());
  buffer_.clear();
  return dropped;
}
