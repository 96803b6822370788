// libdeflate side of the section stream: one compressor and one
// decompressor per thread, kept for the life of the thread (allocating a
// compressor costs more than compressing a small section).
#include "serverdata/section_codec.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace orlix {
namespace {

// Level 8 is where libdeflate's streams come out the size of zlib's level 9
// (within a fraction of a percent either way, smaller on most texts) at
// two to eight times its speed; its higher levels are smaller still but
// slower than zlib.
constexpr int kCompressionLevel = 8;

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

libdeflate_compressor* Compressor() {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
      libdeflate_alloc_compressor(kCompressionLevel));
  return compressor.get();
}

libdeflate_decompressor* Decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
      libdeflate_alloc_decompressor());
  return decompressor.get();
}

constexpr std::size_t kFirstGuessBytes = 4096;

// The output size to try first: compressed sections are seldom more than
// 32 times smaller than their text (wide text of repeated records gets
// near that).
std::size_t FirstGuess(std::size_t compressed, std::size_t limit) {
  std::size_t guess = kFirstGuessBytes;
  while (guess < limit && guess / 32 < compressed) guess *= 2;
  return std::min(guess, limit);
}

}  // namespace

bool CompressWithLibdeflate(std::string_view bytes, std::string* stream) {
  libdeflate_compressor* compressor = Compressor();
  if (compressor == nullptr) return false;
  try {
    stream->resize(libdeflate_zlib_compress_bound(compressor, bytes.size()));
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::size_t made =
      libdeflate_zlib_compress(compressor, bytes.data(), bytes.size(), stream->data(), stream->size());
  if (made == 0) return false;  // cannot happen with the bound's room
  stream->resize(made);
  return true;
}

bool InflateWithLibdeflate(std::string_view stream, std::size_t limit, SectionBytes* out) {
  libdeflate_decompressor* decompressor = Decompressor();
  if (decompressor == nullptr || stream.empty()) return false;
  std::size_t capacity = FirstGuess(stream.size(), limit);
  for (;;) {
    std::unique_ptr<char[]> block(new (std::nothrow) char[capacity]);
    if (!block) return false;
    std::size_t used = 0;
    libdeflate_result result = libdeflate_zlib_decompress(decompressor, stream.data(), stream.size(),
                                                          block.get(), capacity, &used);
    if (result == LIBDEFLATE_SUCCESS) {
      // A guess far above the size gives its room back.
      if (capacity > kFirstGuessBytes && used < capacity / 4) {
        std::unique_ptr<char[]> exact(new (std::nothrow) char[std::max<std::size_t>(used, 1)]);
        if (exact) {
          std::memcpy(exact.get(), block.get(), used);
          block = std::move(exact);
        }
      }
      *out = SectionBytes(std::move(block), used);
      return true;
    }
    if (result != LIBDEFLATE_INSUFFICIENT_SPACE || capacity >= limit) return false;
    capacity = std::min(limit, capacity * 8);
  }
}

}  // namespace orlix
