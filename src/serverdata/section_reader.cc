// Reading side of the section chunk encoding: find each chunk, check and
// decode its Base64, inflate into one block that grows as the output does.
#include <algorithm>
#include <array>
#include <cstdint>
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
static_assert((kMaxSectionBytes & (kMaxSectionBytes - 1)) == 0 && kMaxSectionBytes % kFirstBlockBytes == 0,
              "doubling from the first block must land on the limit");

void WriteInflateError(int code, const char* message) {
  char line[320];
  std::snprintf(line, sizeof line, "ERROR: inflate returned %d (%s)\n", code,
                message != nullptr ? message : zError(code));
  WriteDiagnostic(line);
}

// Six-bit value of each Base64 symbol (standard alphabet), -1 for others.
constexpr std::array<std::int8_t, 256> kBase64Values = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}();

bool IsBase64Symbol(char c) { return kBase64Values[static_cast<unsigned char>(c)] >= 0; }

// Inflates chunk after chunk into one output block. The block starts at 256
// bytes and doubles, up to exactly 16 MiB (a power of two), so inflate gets
// large windows and a big section costs few calls and copies.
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
    if (size >= kMaxSectionBytes) return Step::kCapped;
    std::size_t next = std::min(size * 2, kMaxSectionBytes);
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
// name, and where in that line the value starts. Built in one pass over the
// occurrences of the key (the key has no line break, so each occurrence lies
// within one line), so a section of many chunks is not found by rescanning
// the text per chunk, and lines without the key cost only the search.
class ChunkLineIndex {
 public:
  ChunkLineIndex(std::string_view text, std::string_view key) {
    if (key.find_first_of("\r\n") != std::string_view::npos) return;  // can lie on no line
    for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
      IndexOccurrence(text, at + key.size());
    }
  }

  std::optional<std::string_view> Value(std::uint32_t index) const {
    auto it = values_.find(index);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

 private:
  // The first LF or CR in [from, limit), or limit.
  static std::size_t LineBreak(std::string_view text, std::size_t from, std::size_t limit) {
    const char* begin = text.data() + from;
    std::size_t length = limit - from;
    const void* lf = std::memchr(begin, '\n', length);
    const void* cr = std::memchr(begin, '\r', length);
    std::size_t end = limit;
    if (lf) end = std::min(end, static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()));
    if (cr) end = std::min(end, static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()));
    return end;
  }

  // An occurrence of the key followed by the "%04x" text of an index is an
  // occurrence of that chunk's name; the first one in the text wins.
  void IndexOccurrence(std::string_view text, std::size_t digits) {
    // Nothing past the digits, the ": " and the longest value is looked at.
    std::size_t window = std::min(text.size(), digits + 8 + 2 + kMaxChunkValueChars);
    std::size_t line_end = LineBreak(text, digits, window);
    std::uint32_t index = 0;
    for (std::size_t n = 1; n <= 8 && digits + n <= line_end; ++n) {
      char c = text[digits + n - 1];
      int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (nibble < 0) break;
      index = index * 16 + static_cast<std::uint32_t>(nibble);
      // "%04x" prints 4 digits, or more without a leading zero.
      bool canonical = n == 4 || (n > 4 && text[digits] != '0');
      if (!canonical) continue;
      std::size_t value_at = std::min(digits + n + 2, line_end);
      values_.emplace(index, text.substr(value_at, std::min(line_end - value_at, kMaxChunkValueChars)));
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

  // The symbols are checked above, so a table decode is all that is left:
  // every symbol gives six bits, the bits of an incomplete last byte drop.
  out.resize(expected);
  std::uint32_t bits = 0;
  int pending = 0;
  std::size_t written = 0;
  for (std::size_t i = 0; i < symbols; ++i) {
    bits = (bits << 6) | kBase64Values[static_cast<unsigned char>(value[i])];
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      out[written++] = static_cast<char>((bits >> pending) & 0xFF);
    }
  }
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
