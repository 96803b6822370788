// PPDFile: the PPD file as the reader sees it, a FileMac named by path or by
// a file URL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "settings/file_mac.h"

namespace orlix {

// A "file:" URL naming a local file, as the print system hands it over.
struct FileURL {
  std::string url;
};

// The local path of a "file:" URL ("file:///a%20b" -> "/a b"); a text without
// the scheme is taken as a path. Empty for other schemes, a remote host or a
// bad escape.
std::string PathFromFileURL(std::string_view url);

}  // namespace orlix

class PPDFile : public FileMac {
 public:
  PPDFile() = default;
  // A file reference (path).
  explicit PPDFile(const std::string& fileReference) : FileMac(fileReference) {}
  PPDFile(const std::string& directory, const std::string& name) : FileMac(directory, name) {}
  explicit PPDFile(const orlix::FileURL& url) : FileMac(orlix::PathFromFileURL(url.url)) {}
};

namespace orlix {

// A PPDFile whose data fork is held in memory; lets tests and tools parse a
// PPD from text without touching the file system.
class MemoryPPDFile : public PPDFile {
 public:
  explicit MemoryPPDFile(std::string contents, std::string name = "memory.ppd");

  bool exists() override { return true; }
  int16_t openDataFork(int8_t permission) override;
  int16_t closeDataFork() override;
  bool dataForkOpen() override { return open_; }
  int getDataForkRefNum() override { return open_ ? 0 : -1; }
  int16_t dataForkWrite(const void* bytes, long count) override;
  int16_t dataForkRead(void* bytes, long* count) override;
  int16_t dataForkReadWithOffset(void* bytes, long* count, long offset) override;

  const std::string& contents() const { return contents_; }

 private:
  std::string contents_;
  bool open_ = false;
};

}  // namespace orlix
