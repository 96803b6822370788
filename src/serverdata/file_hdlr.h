// CFileHdlr: buffered text writer for a data file (the bidi data file and
// its kin). Text is collected with Add* and reaches the file on Commit.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class CFileHdlr {
 public:
  // Keeps `path` and, when it is not empty, opens the file for writing,
  // replacing it ("wb"). A file that cannot be opened leaves none open.
  explicit CFileHdlr(std::string_view path);
  // Keeps `path` only; nothing is opened (`mode` is not used).
  CFileHdlr(std::string_view path, std::string_view mode);

  CFileHdlr(const CFileHdlr&) = delete;
  CFileHdlr& operator=(const CFileHdlr&) = delete;

  // Append to the buffer; each returns the number of bytes added. Numbers use
  // the default stream format (floats with 6 significant digits).
  long AddString(std::string_view text);
  long AddInt(long value);
  long AddFloat(double value);

  // Writes the buffer to the file and empties it. Bytes written, or -1 when
  // no file is open or the buffer is empty.
  long Commit();
  // Empties the buffer. Bytes dropped, or -1 when it was empty.
  long Discard();

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }
  const std::string& Buffer() const { return buffer_; }

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  std::string path_;
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::string buffer_;
};
