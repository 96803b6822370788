// PPDFile helpers: file URLs and the in-memory PPD file.
#include "ppdx/ppd_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace orlix {

namespace {

// -1 marks a non-hex character, which makes the caller reject the escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string PathFromFileURL(std::string_view url) {
  constexpr std::string_view kScheme = "file:";
  // Only the URL side is lowered, since kScheme is already lower case, so "FILE:/x" is accepted.
  if (url.size() < kScheme.size() ||
      !std::equal(kScheme.begin(), kScheme.end(), url.begin(),
                  [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
    // Text with "://" but no file scheme is another scheme and gives empty; anything else is taken
    // whole as a path, without unescaping.
    return url.find("://") == std::string_view::npos ? std::string(url) : std::string();
  }
  std::string_view rest = url.substr(kScheme.size());
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    std::size_t slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::string();
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path.push_back(rest[i]);
      continue;
    }
    // An escape needs two characters after '%': a trailing "%4" gives empty.
    if (i + 2 >= rest.size()) return std::string();
    int high = HexValue(rest[i + 1]), low = HexValue(rest[i + 2]);
    if (high < 0 || low < 0) return std::string();
    // Example: "%2F" gives 2*16+15 = 47, the '/' character.
    char decoded = static_cast<char>(high * 16 + low);
    if (decoded == '\0') return std::string();  // a NUL would cut the path
    path.push_back(decoded);
    i += 2;
  }
  return path;
}

MemoryPPDFile::MemoryPPDFile(std::string contents, std::string name)
    : PPDFile(name), contents_(std::move(contents)) {}

int16_t MemoryPPDFile::openDataFork(int8_t) {
  // The permission is ignored; opening an open file succeeds again.
  open_ = true;
  return SetError(kFileNoErr);
}

int16_t MemoryPPDFile::closeDataFork() {
  if (!open_) return kFileNotOpenErr;
  open_ = false;
  return SetError(kFileNoErr);
}

int16_t MemoryPPDFile::dataForkWrite(const void* bytes, long count) {
  if (!open_) return kFileNotOpenErr;
  if (bytes == nullptr || count < 0) return SetError(kFileParamErr);
  std::size_t n = static_cast<std::size_t>(count);
  if (contents_.size() < n) contents_.resize(n);
  std::memcpy(contents_.data(), bytes, n);
  return SetError(kFileNoErr);
}

int16_t MemoryPPDFile::dataForkRead(void* bytes, long* count) {
  return dataForkReadWithOffset(bytes, count, 0);
}

int16_t MemoryPPDFile::dataForkReadWithOffset(void* bytes, long* count, long offset) {
  if (!open_) return kFileNotOpenErr;
  if (bytes == nullptr || count == nullptr || *count < 0 || offset < 0) return SetError(kFileParamErr);
  // An offset past the end reads nothing. Example: 10 bytes, offset 6, count 8 copies 4, sets
  // *count to 4 and returns kFileEOFErr. A count of 0 returns kFileNoErr.
  std::size_t start = std::min(static_cast<std::size_t>(offset), contents_.size());
  std::size_t n = std::min(static_cast<std::size_t>(*count), contents_.size() - start);
  if (n) std::memcpy(bytes, contents_.data() + start, n);
  bool short_read = static_cast<long>(n) < *count;
  *count = static_cast<long>(n);
  return SetError(short_read ? kFileEOFErr : kFileNoErr);
}

}  // namespace orlix
