// Reading side of the section chunk encoding: find each chunk, check and
// decode its Base64, inflate into a block that grows by the fixed rule.
#include <cups/cups.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "serverdata/diagnostics.h"
#include "serverdata/ppd_file_ptr.h"
#include "serverdata/section_chunks.h"
#include "serverdata/zlib_streams.h"

namespace orlix {
namespace {

constexpr std::size_t kFirstBlockBytes = 256;
constexpr std::size_t kDoublingLimit = 2048;
constexpr std::size_t kGrowthStep = 2048;

void WriteInflateError(int code, const char* message) {
  char line[320];
  std::snprintf(line, sizeof line, "ERROR: inflate returned %d (%s)\n", code,
                message != nullptr ? message : zError(code));
  WriteDiagnostic(line);
}

bool IsBase64Symbol(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// Inflates chunk after chunk into one output block. The block starts at 256
// bytes, doubles below 2048 and then grows by 2048, never past 16 MiB.
// (std::string keeps its own capacity geometric, so the fixed steps cost no
// quadratic copying.)
class SectionInflater {
 public:
  enum class Step { kMore, kStreamEnd, kCapped, kError, kOutOfMemory };

  SectionInflater() {
    if (stream_.ok()) out_.resize(kFirstBlockBytes);
  }

  bool ok() const { return stream_.ok(); }

  Step Feed(const std::string& chunk) {
    z_stream* z = stream_.get();
    z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    z->avail_in = static_cast<uInt>(chunk.size());
    for (;;) {
      // At the size limit a one-byte probe tells a stream that only has its
      // trailer left from one that still has output to give.
      unsigned char probe = 0;
      bool probing = false;
      if (used_ == out_.size()) {
        Step grown = Grow();
        if (grown == Step::kOutOfMemory) return grown;
        probing = grown == Step::kCapped;
      }
      if (probing) {
        z->next_out = &probe;
        z->avail_out = 1;
      } else {
        z->next_out = reinterpret_cast<Bytef*>(out_.data() + used_);
        z->avail_out = static_cast<uInt>(out_.size() - used_);
      }
      int rc = inflate(z, Z_NO_FLUSH);
      if (probing) {
        if (z->avail_out == 0) return Step::kCapped;
      } else {
        used_ = out_.size() - z->avail_out;
      }
      if (rc == Z_STREAM_END) return Step::kStreamEnd;
      if (rc == Z_BUF_ERROR) return Step::kMore;  // needs the next chunk
      if (rc != Z_OK) {
        WriteInflateError(rc, z->msg);
        return Step::kError;
      }
      if (z->avail_in == 0 && z->avail_out > 0) return Step::kMore;
    }
  }

  std::string Take() {
    out_.resize(used_);
    return std::move(out_);
  }

 private:
  Step Grow() {
    std::size_t size = out_.size();
    std::size_t next = size < kDoublingLimit ? size * 2 : size + kGrowthStep;
    if (next > kMaxSectionBytes) return Step::kCapped;
    try {
      out_.resize(next);
    } catch (const std::bad_alloc&) {
      return Step::kOutOfMemory;
    }
    return Step::kMore;
  }

  InflateStream stream_;
  std::string out_;
  std::size_t used_ = 0;
};

// For every chunk index, the first line of the text that contains the chunk
// name, and where in that line the value starts. Built in one pass, so a
// section of many chunks is not found by rescanning the text per chunk.
class ChunkLineIndex {
 public:
  ChunkLineIndex(std::string_view text, std::string_view key) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find_first_of("\r\n", start);
      if (end == std::string_view::npos) end = text.size();
      IndexLine(text.substr(start, end - start), key);
      start = end + 1;
    }
  }

  std::optional<std::string_view> Value(std::uint32_t index) const {
    auto it = values_.find(index);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

 private:
  // Every occurrence of the key followed by the "%04x" text of an index is
  // an occurrence of that chunk's name; the first one in the first line wins.
  void IndexLine(std::string_view line, std::string_view key) {
    for (std::size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1)) {
      std::size_t digits = at + key.size();
      std::uint32_t index = 0;
      for (std::size_t n = 1; n <= 8 && digits + n <= line.size(); ++n) {
        char c = line[digits + n - 1];
        int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (nibble < 0) break;
        index = index * 16 + static_cast<std::uint32_t>(nibble);
        // "%04x" prints 4 digits, or more without a leading zero.
        bool canonical = n == 4 || (n > 4 && line[digits] != '0');
        if (!canonical) continue;
        std::size_t value_at = std::min(digits + n + 2, line.size());
        std::string_view value = line.substr(value_at, kMaxChunkValueChars);
        values_.emplace(index, value);
      }
    }
  }

  std::unordered_map<std::uint32_t, std::string_view> values_;
};

}  // namespace

bool DecodeChunkValue(std::string_view value, std::string& out) {
  out.clear();
  value = value.substr(0, kMaxChunkValueChars);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  // PPD files may quote the value, as they do other string values.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  std::size_t symbols = 0;
  while (symbols < value.size() && IsBase64Symbol(value[symbols])) ++symbols;
  std::size_t padding = value.size() - symbols;
  if (padding > 2 || value.find_first_not_of('=', symbols) != std::string_view::npos) return false;
  if (symbols % 4 == 1 || (padding > 0 && (symbols + padding) % 4 != 0)) return false;
  std::size_t expected = symbols * 3 / 4;
  if (expected > kMaxDecodedChunkBytes) return false;
  if (expected == 0) return true;

  char in[kMaxChunkValueChars + 1];
  std::memcpy(in, value.data(), value.size());
  in[value.size()] = '\0';
  char decoded[kMaxDecodedChunkBytes + 1];  // libcups keeps one byte for a NUL
  int length = sizeof decoded;
  httpDecode64_2(decoded, &length, in);
  if (length < 0 || static_cast<std::size_t>(length) != expected) return false;
  out.assign(decoded, static_cast<std::size_t>(length));
  return true;
}

SectionReadResult ReadSection(std::string_view key, const ChunkLookup& lookup) {
  using Outcome = SectionReadResult::Outcome;
  SectionReadResult result;
  SectionInflater inflater;
  if (!inflater.ok()) {
    WriteInflateError(Z_MEM_ERROR, nullptr);
    result.outcome = Outcome::kOutOfMemory;
    return result;
  }
  std::string chunk;
  for (std::uint32_t index = 0;; ++index) {
    std::optional<std::string_view> value = lookup(index);
    if (!value) {
      result.outcome = index == 0 ? Outcome::kMissing : Outcome::kIncomplete;
      break;
    }
    if (!DecodeChunkValue(*value, chunk)) {
      std::string message = "bad Base64 in chunk " + ChunkName(key, index);
      WriteInflateError(Z_DATA_ERROR, message.c_str());
      result.outcome = Outcome::kCorrupt;
      break;
    }
    if (chunk.empty()) {  // the terminator
      result.outcome = index == 0 ? Outcome::kComplete : Outcome::kIncomplete;
      break;
    }
    SectionInflater::Step step = inflater.Feed(chunk);
    if (step == SectionInflater::Step::kMore) continue;
    if (step == SectionInflater::Step::kOutOfMemory) {
      result.outcome = Outcome::kOutOfMemory;
      return result;
    }
    result.outcome = step == SectionInflater::Step::kStreamEnd ? Outcome::kComplete
                     : step == SectionInflater::Step::kCapped  ? Outcome::kTruncated
                                                                : Outcome::kCorrupt;
    break;
  }
  result.bytes = inflater.Take();
  return result;
}

SectionReadResult ReadSectionFromText(std::string_view text, std::string_view key) {
  if (key.empty()) return {};
  ChunkLineIndex index(text, key);
  return ReadSection(key, [&](std::uint32_t i) { return index.Value(i); });
}

SectionReadResult ReadSectionFromPpd(ppd_file_t* ppd, std::string_view key) {
  if (ppd == nullptr || key.empty()) return {};
  return ReadSection(key, [&](std::uint32_t i) -> std::optional<std::string_view> {
    std::string name = ChunkName(key, i);
    const char* value = FindPpdAttributeValue(ppd, name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
  });
}

}  // namespace orlix
