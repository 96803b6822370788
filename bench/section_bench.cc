// Server-data sections: encoding and reading back large sections from bidi
// data file text and from PPD attributes.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "serverdata/diagnostics.h"
#include "serverdata/section_chunks.h"

namespace {

// Fills `count` bytes with pseudo-random values. This gives a section that compresses poorly,
// beside the repetitive text from Prose.
std::string Noise(std::size_t count) {
  // A fixed seed makes every run encode the same bytes, so timings can be compared between runs.
  std::mt19937 engine(11);
  std::string out(count, '\0');
  // Only the low eight bits of each 32-bit draw are kept, so every byte value from 0 to 255 can
  // occur.
  for (char& c : out) c = static_cast<char>(engine() & 0xFF);
  return out;
}

std::string Prose(std::size_t count) {
  std::string out;
  // Appends whole tray lines until `count` is reached. Labels repeat after i reaches 97, so the
  // text stays highly repetitive. For example, i = 0 adds "Tray 0@Letter@Plain@EMPTY:\n", which is
  // 27 bytes.
  for (int i = 0; out.size() < count; ++i) out += "Tray " + std::to_string(i % 97) + "@Letter@Plain@EMPTY:\n";
  // The last line usually overshoots, so it is cut to give exactly `count` bytes.
  out.resize(count);
  return out;
}

// Kind 0 selects prose. Any other value selects noise.
std::string Section(int64_t kind, std::size_t count) { return kind == 0 ? Prose(count) : Noise(count); }

void BM_EncodeBidiLines(benchmark::State& state) {
  std::string bytes = Section(state.range(0), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    std::string lines = orlix::FormatBidiDataLines("TrayInfo", orlix::EncodeSectionChunks(bytes));
    benchmark::DoNotOptimize(lines);
  }
  // Throughput is counted on the raw section size, not on the longer encoded lines.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// Read back from a text that also holds other sections before it.
void BM_ReadFromText(benchmark::State& state) {
  std::string bytes = Section(state.range(0), static_cast<std::size_t>(state.range(1)));
  // A 50000-byte ServerInfo section comes first, so the reader must pass over it to find TrayInfo.
  std::string text = orlix::FormatBidiDataLines("ServerInfo", orlix::EncodeSectionChunks(Prose(50000))) +
                     orlix::FormatBidiDataLines("TrayInfo", orlix::EncodeSectionChunks(bytes));
  for (auto _ : state) {
    orlix::SectionReadResult result = orlix::ReadSectionFromText(text, "TrayInfo");
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// Args: {0 prose / 1 noise, section bytes}.
BENCHMARK(BM_EncodeBidiLines)->Args({0, 1 << 20})->Args({1, 1 << 20})->Unit(benchmark::kMillisecond);
// The 8 MiB row uses noise only, the hardest case to compress.
BENCHMARK(BM_ReadFromText)
    ->Args({0, 1 << 20})
    ->Args({1, 1 << 20})
    ->Args({1, 8 << 20})
    ->Unit(benchmark::kMillisecond);

}  // namespace
