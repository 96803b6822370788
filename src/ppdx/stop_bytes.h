// StopBytes: the bytes that end a run of a token or a value, in the two
// forms the stream's run reader tests them in.
//
// The tokenizer passes over every byte of every line; most runs are a few
// dozen bytes. Where the CPU has SSE2 (every x86-64 does) sixteen bytes are
// compared with each stop byte at once, which also spares the branch per
// byte that a table test needs; the table serves for streams shorter than
// sixteen bytes and for sets too large to list.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct StopBytes {
  static constexpr std::size_t kMaxListed = 6;

  std::array<bool, 256> table{};
  // Each listed byte repeated over sixteen lanes; unused rows repeat the
  // first byte, so every row can be compared.
  alignas(16) std::array<std::array<unsigned char, 16>, kMaxListed> lanes{};
  bool listed = false;  // false: more than kMaxListed bytes, table only
};

// The set of `bytes` (each byte once or more; NUL included when `bytes`
// holds one, as std::string_view lets it).
constexpr StopBytes MakeStopBytes(std::string_view bytes) {
  StopBytes stop;
  std::array<unsigned char, 256> distinct{};
  std::size_t count = 0;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (stop.table[b]) continue;
    stop.table[b] = true;
    distinct[count++] = b;
  }
  stop.listed = count > 0 && count <= StopBytes::kMaxListed;
  if (stop.listed) {
    for (std::size_t row = 0; row < StopBytes::kMaxListed; ++row)
      for (auto& lane : stop.lanes[row]) lane = distinct[row < count ? row : 0];
  }
  return stop;
}

// Moves `p` to the first stop byte in [p, limit), or to `limit` when there
// is none, and returns true; returns false when it cannot tell for the last
// bytes (no SSE2, a set too large to list, or fewer than sixteen bytes in
// [begin, limit)): `p` is then where the caller goes on byte by byte. Reads
// only bytes in [begin, limit): the last bytes are read as the block of
// sixteen that ends at `limit`, whose bytes before `p` are already passed.
inline bool SkipToStopByte(const char* begin, const char*& p, const char* limit, const StopBytes& stop) {
#if defined(__SSE2__)
  if (!stop.listed) return false;
  // The rows are read where they are compared (a copy of them costs more
  // than the compares of the one or two blocks a token spans).
  const auto* rows = reinterpret_cast<const __m128i*>(stop.lanes.data());
  auto stops_in = [rows](const char* at) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i hits = _mm_cmpeq_epi8(block, _mm_load_si128(rows));
    for (std::size_t row = 1; row < StopBytes::kMaxListed; ++row)
      hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_load_si128(rows + row)));
    return static_cast<unsigned>(_mm_movemask_epi8(hits));  // bit i: at[i] stops
  };
  while (limit - p >= 16) {
    if (const unsigned mask = stops_in(p)) {
      p += __builtin_ctz(mask);
      return true;
    }
    p += 16;
  }
  if (p == limit) return true;
  if (limit - begin < 16) return false;
  const unsigned mask = stops_in(limit - 16) >> (16 - (limit - p));
  p = mask ? p + __builtin_ctz(mask) : limit;
  return true;
#else
  (void)begin;
  (void)p;
  (void)limit;
  (void)stop;
  return false;
#endif
}
