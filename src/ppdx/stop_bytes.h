// StopBytes: the bytes that end a run of a token or a value, in the two
// forms the stream's run reader tests them in.
//
// The tokenizer passes over every byte of every line; most runs are a few
// dozen bytes. Where the CPU has SSE2 (every x86-64 does) sixteen bytes are
// compared with each stop byte at once, which also spares the branch per
// byte that a table test needs; the table serves for the bytes left after
// the last whole block of sixteen, and for sets too large to list.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct StopBytes {
  static constexpr std::size_t kMaxListed = 8;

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

// Where the first stop byte is within [p, limit), looking only at whole
// blocks of sixteen bytes: the first stop byte of the block that holds one,
// or where the whole blocks end (fewer than sixteen bytes left) when none
// does. Never reads at or past `limit`.
inline const char* SkipBlocksOfSixteen(const char* p, const char* limit, const StopBytes& stop) {
#if defined(__SSE2__)
  if (!stop.listed) return p;
  __m128i rows[StopBytes::kMaxListed];
  for (std::size_t row = 0; row < StopBytes::kMaxListed; ++row)
    rows[row] = _mm_load_si128(reinterpret_cast<const __m128i*>(stop.lanes[row].data()));
  while (limit - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_cmpeq_epi8(block, rows[0]);
    for (std::size_t row = 1; row < StopBytes::kMaxListed; ++row)
      hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, rows[row]));
    if (const int mask = _mm_movemask_epi8(hits)) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#else
  (void)limit;
  (void)stop;
#endif
  return p;
}
