// Cost of saving a large model into Settings and of flattening/unflattening it.
#include <benchmark/benchmark.h>

#include <string>

#include "settings/settings.h"

namespace {

// About what a model of `controls` popups with five items each writes.
Settings BuildLarge(int controls) {
  Settings settings;
  const std::string keyword = "*VXSomeOptionKeyword";
  const std::string code = "<</SomeKey true>>setpagedevice";
  for (int c = 0; c < controls; ++c) {
    // Control ids start at 5001, so 2000 controls span ids 5001 to 7000.
    const int id = 5001 + c;
    settings.Add(orlix::SettingsTag("KyWd"), id, keyword.data(), static_cast<int>(keyword.size()));
    settings.Add(orlix::SettingsTag("LcNm"), id, keyword.data(), static_cast<int>(keyword.size()));
    const std::int32_t one = 1;
    // The flag is stored as four raw bytes (`sizeof one`).
    settings.Add(orlix::SettingsTag("isVs"), id, &one, sizeof one);
    for (int n = 0; n < 5; ++n) {
      // Each item id is derived from its control's id. For example, control 5001 gets items 500100
      // to 500104. Only the first 8 keyword bytes are stored.
      settings.Add(orlix::SettingsTag("PCIK"), id * 100 + n, keyword.data(), 8);
      settings.Add(orlix::SettingsTag("PCIP"), id * 100 + n, code.data(), static_cast<int>(code.size()));
      settings.Add(orlix::SettingsTag("PCIS"), id * 100 + n, &one, sizeof one);
    }
  }
  return settings;
}

void BM_SettingsAddModel(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuildLarge(static_cast<int>(state.range(0))));
  // 18 entries per control: three for the control itself plus three for each of its five items (3
  // + 15).
  state.SetItemsProcessed(state.iterations() * state.range(0) * 18);
}
BENCHMARK(BM_SettingsAddModel)->Arg(100)->Arg(2000);

void BM_SettingsFlatten(benchmark::State& state) {
  // The model is built once, outside the timed loop, so only flattening is measured.
  Settings settings = BuildLarge(static_cast<int>(state.range(0)));
  orlix::SettingsHandle handle;
  for (auto _ : state) {
    // The same handle is refilled on each iteration rather than a new one being created.
    settings.GetSettingsHandle(handle);
    benchmark::DoNotOptimize(handle.data());
  }
  // The handle's size after the last fill serves as the byte count of each iteration.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(handle.size()));
}
BENCHMARK(BM_SettingsFlatten)->Arg(2000);

void BM_SettingsUnflatten(benchmark::State& state) {
  Settings settings = BuildLarge(static_cast<int>(state.range(0)));
  orlix::SettingsHandle handle;
  // The handle is flattened once, and each iteration rebuilds a fresh Settings from it.
  settings.GetSettingsHandle(handle);
  for (auto _ : state) {
    Settings restored(&handle);
    benchmark::DoNotOptimize(restored.Count());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(handle.size()));
}
BENCHMARK(BM_SettingsUnflatten)->Arg(2000);

}  // namespace
