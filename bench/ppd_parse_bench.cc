// Throughput of the PPD reading spine: whole-document parse and tokenizing.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_stream.h"

namespace {

// The bundled sample, found beside this file's folder.
std::string Sample() {
  std::string here = __FILE__;
  std::ifstream in(here.substr(0, here.rfind("/bench/")) + "/samples/orlix-x7500.ppd");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sample without its end line, repeated to about `bytes`.
std::string LargeDocument(std::size_t bytes) {
  std::string sample = Sample();
  // Without the end marker, find gives npos and substr keeps the whole sample.
  std::size_t end = sample.find("*% End of PPD file");
  std::string body = sample.substr(0, end);
  std::string text = body;
  // If the body has no newline, find gives npos, npos + 1 wraps to 0, and the tail is the whole
  // body.
  std::string tail = body.substr(body.find('\n') + 1);  // without the header line
  while (text.size() < bytes) text += tail;
  return text;
}

void BM_ParseSample(benchmark::State& state) {
  const std::string text = Sample();
  for (auto _ : state) {
    PPDStream::ClearEndOfDocument();
    auto ppd = orlix::ParsePPDText(text);
    benchmark::DoNotOptimize(ppd->IsValidPPD());
  }
  // Reports the document's size per iteration, giving parse throughput in bytes per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseSample);

// Crosses several 1,000,000-byte chunks.
void BM_ParseLargeDocument(benchmark::State& state) {
  const std::string text = LargeDocument(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    PPDStream::ClearEndOfDocument();
    auto ppd = orlix::ParsePPDText(text);
    benchmark::DoNotOptimize(ppd->IsValidPPD());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// 4 << 20 is 4,194,304 bytes.
BENCHMARK(BM_ParseLargeDocument)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_NextTokenMainKeyword(benchmark::State& state) {
  const std::string line = "*OpenUI *VXDuplex/Print on Both Sides: PickOne";
  char token[kLineSizeLimit];
  for (auto _ : state) {
    // A new stream each pass restarts at the line's first character. The inner loop tokenizes
    // until NextToken returns false.
    PPDStream stream(line.data(), static_cast<long>(line.size()));
    while (PPDX::NextToken(stream, token, kMainKeywordDelimiters, true)) {
      benchmark::DoNotOptimize(token);
    }
  }
}
BENCHMARK(BM_NextTokenMainKeyword);

}  // namespace
