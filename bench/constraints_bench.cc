// Constraint questions on the store of a large production printer's PPD:
// 2,000 options with 20,000 choices and 5,000 constraint pairs, every option
// set. The panel asks IsKVConstrained for every item of every popup it draws.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "constraints/ui_constraints.h"

namespace {

// Ten choices for each of 2,000 options gives the 20,000 key/value items that EveryPopupItem turns
// into one question each.
constexpr int kOptions = 2000;
constexpr int kChoicesPerOption = 10;
// The loop below adds these as 2,500 mirrored pairs, each pair being two Add calls.
constexpr int kConstraintPairs = 5000;

std::string OptionName(int i) { return "*VXOption" + std::to_string(i); }
std::string ChoiceName(int i) { return "Choice" + std::to_string(i); }

// One item the panel asks about: option keyword and choice name.
struct Question {
  std::string key;
  std::string value;
};

// The store is filled in this order: every option/choice through KVSInsert, then the constraint
// lines, then Resolve, then each option's current choice through UpdateKVCache.
std::unique_ptr<UIConstraints> BuildStore() {
  auto store = std::make_unique<UIConstraints>();
  // A fixed seed makes every build draw the same choices and pairs, so each benchmark and each run
  // measures the same store.
  std::mt19937 random(2026);
  // Each option's current choice is drawn once. It is used both to aim constraints and to fill the
  // cache after Resolve.
  std::vector<int> currentChoice(kOptions);
  for (int option = 0; option < kOptions; ++option) {
    for (int choice = 0; choice < kChoicesPerOption; ++choice) {
      store->KVSInsert(OptionName(option).c_str(), ChoiceName(choice).c_str());
    }
    currentChoice[option] = static_cast<int>(random() % kChoicesPerOption);
  }
  // Mirrored line pairs, as PPDs state them; half of them aim at the choice
  // the other option currently has, so many questions answer "constrained".
  for (int pair = 0; pair < kConstraintPairs / 2; ++pair) {
    // Nothing stops option1 from equalling option2, or a pair from repeating an earlier one.
    int option1 = static_cast<int>(random() % kOptions);
    int option2 = static_cast<int>(random() % kOptions);
    int choice1 = static_cast<int>(random() % kChoicesPerOption);
    // Even pairs (0, 2, 4, …) target option2's current choice. For example, pair 0 with option2 =
    // 7 uses currentChoice[7], while pair 1 draws a random 0..9.
    int choice2 = pair % 2 == 0 ? currentChoice[option2]
                                : static_cast<int>(random() % kChoicesPerOption);
    std::string key1 = OptionName(option1), value1 = ChoiceName(choice1);
    std::string key2 = OptionName(option2), value2 = ChoiceName(choice2);
    store->Add(key1.c_str(), value1.c_str(), key2.c_str(), value2.c_str(), false);
    // The same constraint is stated again from the other option's side.
    store->Add(key2.c_str(), value2.c_str(), key1.c_str(), value1.c_str(), false);
  }
  store->Resolve();
  // Each option's cache is set to the choice drawn for it, so questions can hit constraints aimed
  // at those choices.
  for (int option = 0; option < kOptions; ++option) {
    store->UpdateKVCache(OptionName(option).c_str(), ChoiceName(currentChoice[option]).c_str());
  }
  return store;
}

// Questions come in option-major order: option 0's choices 0..9, then option 1's, and so on,
// 20,000 in all.
std::vector<Question> EveryPopupItem() {
  std::vector<Question> questions;
  questions.reserve(kOptions * kChoicesPerOption);
  for (int option = 0; option < kOptions; ++option) {
    for (int choice = 0; choice < kChoicesPerOption; ++choice) {
      questions.push_back({OptionName(option), ChoiceName(choice)});
    }
  }
  return questions;
}

void BM_IsKVConstrained_Strings(benchmark::State& state) {
  std::unique_ptr<UIConstraints> store = BuildStore();
  std::vector<Question> questions = EveryPopupItem();
  std::size_t next = 0;
  // Counts true answers. constrained_share is then this count divided by the iterations, e.g.
  // 5,000 true out of 20,000 gives 0.25.
  long constrained = 0;
  for (auto _ : state) {
    const Question& q = questions[next];
    bool answer = store->IsKVConstrained(q.key.c_str(), q.value.c_str());
    constrained += answer;
    benchmark::DoNotOptimize(answer);
    // Wraps to the first question after the 20,000th, so long runs cycle through every item.
    if (++next == questions.size()) next = 0;
  }
  state.counters["constrained_share"] =
      static_cast<double>(constrained) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IsKVConstrained_Strings);

// Keys and values are looked up in the store's string table once, before timing. The timed loop
// then asks by index instead of by string.
void BM_IsKVConstrained_Indices(benchmark::State& state) {
  std::unique_ptr<UIConstraints> store = BuildStore();
  const CStringSoup& strings = store->GetConstraintStrings();
  std::vector<KVPair> questions;
  for (const Question& q : EveryPopupItem()) {
    questions.emplace_back(strings.Find(q.key.c_str()), strings.Find(q.value.c_str()));
  }
  std::size_t next = 0;
  for (auto _ : state) {
    bool answer = store->IsKVConstrained(questions[next].first, questions[next].second);
    benchmark::DoNotOptimize(answer);
    if (++next == questions.size()) next = 0;
  }
}
BENCHMARK(BM_IsKVConstrained_Indices);

// Filling the store as a parse and the controls' set-up do.
void BM_BuildStore(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<UIConstraints> store = BuildStore();
    benchmark::DoNotOptimize(store.get());
  }
}
BENCHMARK(BM_BuildStore)->Unit(benchmark::kMillisecond);

}  // namespace
