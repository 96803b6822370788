// Saving the sample's option model into settings and rebuilding it, against
// parsing the PPD again.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_stream.h"
#include "settings/settings.h"

namespace {

// Cutting __FILE__ at its last "/bench/" gives the source tree's root, where the sample PPD lives.
// If the file cannot be opened, the result is an empty string.
std::string Sample() {
  std::string here = __FILE__;
  std::ifstream in(here.substr(0, here.rfind("/bench/")) + "/samples/orlix-x7500.ppd");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::unique_ptr<KAVPPD> ParsedSample() {
  // Every parse in these benchmarks is preceded by this reset of the stream's end-of-document
  // state.
  PPDStream::ClearEndOfDocument();
  KAVPPD::Options(3);
  return orlix::ParsePPDText(Sample());
}

// Each pass saves into a fresh Settings and flattens it to a handle. flattened_bytes reports the
// size of the last handle.
void BM_SaveAndFlattenSampleModel(benchmark::State& state) {
  std::unique_ptr<KAVPPD> model = ParsedSample();
  std::size_t bytes = 0;
  for (auto _ : state) {
    Settings saved;
    benchmark::DoNotOptimize(model->Save(saved));
    orlix::SettingsHandle handle;
    saved.GetSettingsHandle(handle);
    bytes = handle.size();
  }
  state.counters["flattened_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveAndFlattenSampleModel);

// The handle is built once. Each pass reads a Settings back from it and constructs a whole KAVPPD
// from that, reported as handle bytes per iteration.
void BM_UnflattenAndRebuildSampleModel(benchmark::State& state) {
  std::unique_ptr<KAVPPD> model = ParsedSample();
  Settings saved;
  model->Save(saved);
  orlix::SettingsHandle handle;
  saved.GetSettingsHandle(handle);
  for (auto _ : state) {
    Settings read(&handle);
    KAVPPD rebuilt(read, nullptr, nullptr);
    benchmark::DoNotOptimize(rebuilt.IsValidPPD());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * handle.size()));
}
BENCHMARK(BM_UnflattenAndRebuildSampleModel);

// Values go back into the already-built model from one saved Settings, with no rebuild, as a
// contrast to the full unflatten.
void BM_RestoreSampleValues(benchmark::State& state) {
  std::unique_ptr<KAVPPD> model = ParsedSample();
  Settings saved;
  model->Save(saved);
  for (auto _ : state) benchmark::DoNotOptimize(model->Restore(saved));
}
BENCHMARK(BM_RestoreSampleValues);

}  // namespace
