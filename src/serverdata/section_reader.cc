// Reading side of the section chunk encoding: find each chunk, check and
// decode its Base64, inflate into one block that grows as the output does.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "serverdata/diagnostics.h"
#include "serverdata/ppd_file_ptr.h"
#include "serverdata/section_chunks.h"
#include "serverdata/section_codec.h"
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

// For each position in a group of four Base64 symbols (standard alphabet),
// the symbol's six bits already shifted to their place in the 24-bit group,
// so a group is four lookups joined with OR. A byte that is no symbol maps
// to kNotSymbol, a bit no symbol sets.
constexpr std::uint32_t kNotSymbol = 1u << 31;
constexpr std::array<std::array<std::uint32_t, 256>, 4> kBase64Bits = [] {
  std::array<std::array<std::uint32_t, 256>, 4> bits{};
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int position = 0; position < 4; ++position) {
    bits[position].fill(kNotSymbol);
    for (std::uint32_t i = 0; i < 64; ++i) {
      bits[position][static_cast<unsigned char>(alphabet[i])] = i << (18 - 6 * position);
    }
  }
  return bits;
}();


// Inflates the compressed bytes into one output block. The block starts at
// a power of two near the expected size (at least 256 bytes) and doubles, up
// to exactly 16 MiB (a power of two), so inflate gets large windows and a big
// section costs few calls and copies.
class SectionInflater {
 public:
  enum class Step { kMore, kStreamEnd, kCapped, kError, kOutOfMemory };

  explicit SectionInflater(std::size_t expected_bytes) {
    if (!stream_.ok()) return;
    std::size_t first = kFirstBlockBytes;
    while (first < expected_bytes && first < kMaxSectionBytes) first *= 2;
    try {
      out_ = std::make_unique_for_overwrite<char[]>(first);
    } catch (const std::bad_alloc&) {
      first = kFirstBlockBytes;
      out_ = std::make_unique_for_overwrite<char[]>(first);
    }
    capacity_ = first;
  }

  bool ok() const { return stream_.ok(); }

  Step Feed(std::string_view chunk) {
    z_stream* z = stream_.get();
    z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    z->avail_in = static_cast<uInt>(chunk.size());
    for (;;) {
      // At the size limit a one-byte probe tells a stream that only has its
      // trailer left from one that still has output to give.
      unsigned char probe = 0;
      bool probing = false;
      if (used_ == capacity_) {
        Step grown = Grow();
        if (grown == Step::kOutOfMemory) return grown;
        probing = grown == Step::kCapped;
      }
      if (probing) {
        z->next_out = &probe;
        z->avail_out = 1;
      } else {
        z->next_out = reinterpret_cast<Bytef*>(out_.get() + used_);
        z->avail_out = static_cast<uInt>(capacity_ - used_);
      }
      int rc = inflate(z, Z_NO_FLUSH);
      if (probing) {
        if (z->avail_out == 0) return Step::kCapped;
      } else {
        used_ = capacity_ - z->avail_out;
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

  SectionBytes Take() { return SectionBytes(std::move(out_), used_); }

 private:
  Step Grow() {
    if (capacity_ >= kMaxSectionBytes) return Step::kCapped;
    std::size_t next = std::min(capacity_ * 2, kMaxSectionBytes);
    try {
      std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(next);
      std::memcpy(grown.get(), out_.get(), used_);
      out_ = std::move(grown);
    } catch (const std::bad_alloc&) {
      return Step::kOutOfMemory;
    }
    capacity_ = next;
    return Step::kMore;
  }

  InflateStream stream_;
  // Written by inflate up to used_; the rest is not initialised.
  std::unique_ptr<char[]> out_;
  std::size_t capacity_ = 0;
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
    // Sorted by index; of the entries of one index the first in the text is
    // kept (the sort is stable, unique keeps the first of each run). A text
    // we wrote has its chunks in order already: the check spares the sort's
    // buffer and merging.
    if (!std::is_sorted(values_.begin(), values_.end(), ByIndex)) {
      std::stable_sort(values_.begin(), values_.end(), ByIndex);
    }
    values_.erase(std::unique(values_.begin(), values_.end(),
                              [](const Entry& a, const Entry& b) { return a.index == b.index; }),
                  values_.end());
  }

  // The bytes the indexed values can decode to at most, so the gathered
  // bytes are allocated once.
  std::size_t MaxDecodedBytes() const {
    std::size_t chars = 0;
    for (const Entry& entry : values_) chars += entry.value.size();
    return chars / 4 * 3 + 2;
  }

  // The reader asks for the chunks in order, so the entry after the last
  // one found is tried first.
  std::optional<std::string_view> Value(std::uint32_t index) {
    auto it = next_ < values_.size() && values_[next_].index == index
                  ? values_.begin() + static_cast<std::ptrdiff_t>(next_)
                  : std::lower_bound(values_.begin(), values_.end(), Entry{index, {}}, ByIndex);
    if (it == values_.end() || it->index != index) return std::nullopt;
    next_ = static_cast<std::size_t>(it - values_.begin()) + 1;
    return it->value;
  }

 private:
  // The first LF or CR in [from, limit), or limit.
  static std::size_t LineBreak(std::string_view text, std::size_t from, std::size_t limit) {
    const char* begin = text.data() + from;
    std::size_t end = limit;
    if (const void* lf = std::memchr(begin, '\n', limit - from)) end = static_cast<const char*>(lf) - text.data();
    if (const void* cr = std::memchr(begin, '\r', end - from)) end = static_cast<const char*>(cr) - text.data();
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
      values_.push_back({index, text.substr(value_at, std::min(line_end - value_at, kMaxChunkValueChars))});
    }
  }

  struct Entry {
    std::uint32_t index;
    std::string_view value;
  };
  static bool ByIndex(const Entry& a, const Entry& b) { return a.index < b.index; }
  std::vector<Entry> values_;  // in text order while indexing, then by index
  std::size_t next_ = 0;
};

}  // namespace

namespace {

// Checks one chunk value and appends its bytes to `out`; see DecodeChunkValue.
// On failure `out` is left as it was.
bool AppendChunkValue(std::string_view value, std::string& out) {
  value = value.substr(0, kMaxChunkValueChars);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  // PPD files may quote the value, as they do other string values.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  // Symbols, then at most two '=' that complete the last group of four.
  std::size_t padding = 0;
  while (padding < value.size() && value[value.size() - 1 - padding] == '=') ++padding;
  std::size_t symbols = value.size() - padding;
  if (padding > 2 || symbols % 4 == 1 || (padding > 0 && value.size() % 4 != 0)) return false;
  std::size_t expected = symbols * 3 / 4;
  if (expected > kMaxDecodedChunkBytes) return false;
  if (expected == 0) return symbols == 0;

  // Every symbol gives six bits: four give three bytes; of an incomplete
  // last group two give one byte and three give two (the bits of an
  // incomplete byte drop).
  std::size_t at = out.size();
  out.resize(at + expected);
  unsigned char* p = reinterpret_cast<unsigned char*>(out.data() + at);
  const unsigned char* in = reinterpret_cast<const unsigned char*>(value.data());
  auto bits = [&](std::size_t i, int position) { return kBase64Bits[position][in[i]]; };
  std::size_t i = 0;
  bool symbols_only = true;
  for (; i + 4 <= symbols; i += 4) {
    std::uint32_t group = bits(i, 0) | bits(i + 1, 1) | bits(i + 2, 2) | bits(i + 3, 3);
    if (group & kNotSymbol) {
      symbols_only = false;
      break;
    }
    *p++ = static_cast<unsigned char>(group >> 16);
    *p++ = static_cast<unsigned char>(group >> 8);
    *p++ = static_cast<unsigned char>(group);
  }
  if (symbols_only && i < symbols) {
    bool three = symbols - i == 3;
    std::uint32_t group = bits(i, 0) | bits(i + 1, 1) | (three ? bits(i + 2, 2) : 0);
    if (group & kNotSymbol) {
      symbols_only = false;
    } else {
      *p++ = static_cast<unsigned char>(group >> 16);
      if (three) *p++ = static_cast<unsigned char>(group >> 8);
    }
  }
  if (!symbols_only) {
    out.resize(at);
    return false;
  }
  return true;
}

// The compressed bytes of a section: chunks 0000, 0001, ... decoded and
// joined, up to the first chunk that ends the gathering.
struct GatheredChunks {
  enum class Stop { kMissing, kTerminator, kBadBase64 };
  std::string bytes;
  Stop stop = Stop::kMissing;
  std::uint32_t stop_index = 0;  // the chunk that ended the gathering
};

GatheredChunks GatherChunks(const ChunkLookup& lookup, std::size_t expected_bytes) {
  GatheredChunks gathered;
  gathered.bytes.reserve(expected_bytes);
  for (std::uint32_t index = 0;; ++index) {
    gathered.stop_index = index;
    std::optional<std::string_view> value = lookup(index);
    if (!value) {
      gathered.stop = GatheredChunks::Stop::kMissing;
      break;
    }
    std::size_t before = gathered.bytes.size();
    if (!AppendChunkValue(*value, gathered.bytes)) {
      gathered.stop = GatheredChunks::Stop::kBadBase64;
      break;
    }
    if (gathered.bytes.size() == before) {
      gathered.stop = GatheredChunks::Stop::kTerminator;
      break;
    }
  }
  return gathered;
}

// ReadSection, with room made at once for `expected_bytes` compressed bytes
// when the caller can tell.
SectionReadResult ReadSectionExpecting(std::string_view key, const ChunkLookup& lookup,
                                       std::size_t expected_bytes) {
  using Outcome = SectionReadResult::Outcome;
  SectionReadResult result;
  // The chunks are decoded first and inflated as one input: inflate works
  // through a byte stream the same way however it is fed, and one call per
  // window would cost a call and a slow-path restart per 158 bytes. The
  // outcome is the one a chunk-by-chunk read gives: whatever the stream
  // says within the gathered bytes comes first; only a stream that wants
  // more is judged by the chunk that ended the gathering.
  GatheredChunks gathered;
  try {
    gathered = GatherChunks(lookup, expected_bytes);
  } catch (const std::bad_alloc&) {
    result.outcome = Outcome::kOutOfMemory;
    return result;
  }
  if (gathered.bytes.empty() && gathered.stop != GatheredChunks::Stop::kBadBase64) {
    // Chunk 0000 is missing, or the terminator of an empty section.
    result.outcome = gathered.stop == GatheredChunks::Stop::kMissing ? Outcome::kMissing : Outcome::kComplete;
    return result;
  }
  // A whole, sound stream is inflated at once; a stream with a fault, cut
  // short or too large goes through zlib, which keeps what inflated before
  // the fault and says what it was.
  if (!gathered.bytes.empty() && InflateWithLibdeflate(gathered.bytes, kMaxSectionBytes, &result.bytes)) {
    result.outcome = Outcome::kComplete;
    return result;
  }
  // Compressed sections are rarely more than 8 times smaller.
  SectionInflater inflater(gathered.bytes.size() * 8);
  if (!inflater.ok()) {
    WriteInflateError(Z_MEM_ERROR, nullptr);
    result.outcome = Outcome::kOutOfMemory;
    return result;
  }
  SectionInflater::Step step =
      gathered.bytes.empty() ? SectionInflater::Step::kMore : inflater.Feed(gathered.bytes);
  switch (step) {
    case SectionInflater::Step::kOutOfMemory:
      result.outcome = Outcome::kOutOfMemory;
      return result;
    case SectionInflater::Step::kStreamEnd: result.outcome = Outcome::kComplete; break;
    case SectionInflater::Step::kCapped: result.outcome = Outcome::kTruncated; break;
    case SectionInflater::Step::kError: result.outcome = Outcome::kCorrupt; break;
    case SectionInflater::Step::kMore:
      switch (gathered.stop) {
        case GatheredChunks::Stop::kMissing:
        case GatheredChunks::Stop::kTerminator: result.outcome = Outcome::kIncomplete; break;
        case GatheredChunks::Stop::kBadBase64: {
          std::string message = "bad Base64 in chunk " + ChunkName(key, gathered.stop_index);
          WriteInflateError(Z_DATA_ERROR, message.c_str());
          result.outcome = Outcome::kCorrupt;
          break;
        }
      }
      break;
  }
  result.bytes = inflater.Take();
  return result;
}

}  // namespace

bool DecodeChunkValue(std::string_view value, std::string& out) {
  out.clear();
  return AppendChunkValue(value, out);
}

SectionReadResult ReadSection(std::string_view key, const ChunkLookup& lookup) {
  return ReadSectionExpecting(key, lookup, 0);
}

SectionReadResult ReadSectionFromText(std::string_view text, std::string_view key) {
  if (key.empty()) return {};
  ChunkLineIndex index(text, key);
  return ReadSectionExpecting(key, [&](std::uint32_t i) { return index.Value(i); }, index.MaxDecodedBytes());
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
