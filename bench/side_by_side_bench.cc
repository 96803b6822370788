// Our PPD reader, constraint store and section carrier measured beside the
// libraries a reviewer would compare them with, in one run, printed as one
// table followed by one "ratio <row> <them>/orlixpde: N" line per row
// (higher is better for us).
//
//   side_by_side_bench [--sample=PPD] [--large=PPD] [--corpus=DIR] [benchmark flags]
//
// scripts/bench writes the large PPD (bench/make_large_ppd.py), gathers the
// Debian corpus when its packages are installed (scripts/corpus_gather.py;
// DIR holds list.txt) and runs this.
// Times are CPU time per operation, the median of the repetitions. Heap
// figures come from counting every malloc/free of this process (below).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include "jobticket/kav_job_ticket.h"
#include "host/memory_host.h"
#include "panel/pde_data.h"
#include "ppdx/ppd_objects/ppdx_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_stream.h"
#include "serverdata/section_chunks.h"

// ---------------------------------------------------------------------------
// Heap accounting: this executable supplies malloc and friends, forwarding to
// glibc, so that libcups' allocations are counted as well as ours. Counting
// is on only while a heap figure is taken, so the timed rows pay nothing but
// a test. (Single-threaded while measuring. A block from before that is freed
// while counting lowers the count; building a model frees next to none.)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
bool g_counting = false;
long long g_live_bytes = 0;
long long g_peak_bytes = 0;

inline void* Counted(void* p) {
  if (p && g_counting) {
    g_live_bytes += static_cast<long long>(malloc_usable_size(p));
    if (g_live_bytes > g_peak_bytes) g_peak_bytes = g_live_bytes;
  }
  return p;
}
inline void Uncount(void* p) {
  if (p && g_counting) g_live_bytes -= static_cast<long long>(malloc_usable_size(p));
}
}  // namespace

extern "C" {
void* malloc(size_t n) noexcept { return Counted(__libc_malloc(n)); }
void* calloc(size_t n, size_t size) noexcept { return Counted(__libc_calloc(n, size)); }
void free(void* p) noexcept {
  Uncount(p);
  __libc_free(p);
}
void* realloc(void* p, size_t n) noexcept {
  if (!g_counting) return __libc_realloc(p, n);
  long long before = p ? static_cast<long long>(malloc_usable_size(p)) : 0;
  void* q = __libc_realloc(p, n);
  if (q || n == 0) g_live_bytes -= before;
  return Counted(q);
}
void* memalign(size_t alignment, size_t n) noexcept { return Counted(__libc_memalign(alignment, n)); }
void* aligned_alloc(size_t alignment, size_t n) noexcept { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n) noexcept {
  void* p = memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(size_t n) noexcept { return memalign(4096, n); }
void* pvalloc(size_t n) noexcept { return memalign(4096, (n + 4095) & ~std::size_t{4095}); }
}

namespace {

struct HeapUse {
  std::size_t peak = 0;      // most bytes live at once while building
  std::size_t retained = 0;  // bytes the built model holds
};

// Heap use of build() and of the object it returns, until the object dies.
template <class Build>
HeapUse MeasureHeap(Build build) {
  malloc_trim(0);
  g_live_bytes = g_peak_bytes = 0;
  g_counting = true;
  HeapUse use;
  {
    auto built = build();
    use.retained = static_cast<std::size_t>(std::max(g_live_bytes, 0LL));
    use.peak = static_cast<std::size_t>(std::max(g_peak_bytes, 0LL));
    benchmark::DoNotOptimize(built);
  }
  g_counting = false;
  return use;
}

// ---------------------------------------------------------------------------
// Inputs.

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The build strips its source path from __FILE__ ("bench/..."): the sample
// is then found from the source root, where the bench is run.
std::string DefaultSamplePath() {
  std::string here = __FILE__;
  std::size_t bench = here.rfind("bench/");
  return here.substr(0, bench == std::string::npos ? 0 : bench) + "samples/orlix-x7500.ppd";
}

// Server data as the print server sends it: tray and media lines.
std::string TrayText(std::size_t count) {
  std::string out;
  for (int i = 0; out.size() < count; ++i) {
    out += "Tray " + std::to_string(i % 97) + "@Letter@Plain@" + std::to_string(i % 500) + "@EMPTY:\n";
  }
  out.resize(count);
  return out;
}

// ---------------------------------------------------------------------------
// libcups side.

struct CupsPPDCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using CupsPPD = std::unique_ptr<ppd_file_t, CupsPPDCloser>;

CupsPPD CupsOpen(const std::string& path) {
  CupsPPD ppd(ppdOpenFile(path.c_str()));
  if (ppd) ppdMarkDefaults(ppd.get());
  return ppd;
}

// ---------------------------------------------------------------------------
// Our side.

std::unique_ptr<KAVPPD> OurOpen(const std::string& path) {
  PPDStream::ClearEndOfDocument();
  return std::make_unique<KAVPPD>(path, KAVPPD::kParseOrphans | KAVPPD::kParseHidden, nullptr);
}

// One constraint question: would choosing `choice` for `option` conflict?
// Options carry no '*' here (libcups' form).
struct Question {
  std::string option;
  std::string choice;
  std::string current;  // the choice marked by default
};

// Every choice of every vendor popup, as a panel asks while drawing them.
std::vector<Question> PopupQuestions(ppd_file_t* ppd) {
  std::vector<Question> out;
  for (ppd_option_t* o = ppdFirstOption(ppd); o; o = ppdNextOption(ppd)) {
    if (std::strncmp(o->keyword, "VXOpt", 5) != 0) continue;
    for (int c = 0; c < o->num_choices; ++c) out.push_back({o->keyword, o->choices[c].choice, o->defchoice});
  }
  return out;
}

bool CupsIsConstrained(ppd_file_t* ppd, const Question& q) {
  ppdMarkOption(ppd, q.option.c_str(), q.choice.c_str());
  bool conflict = ppdConflicts(ppd) > 0;
  ppdMarkOption(ppd, q.option.c_str(), q.current.c_str());
  return conflict;
}

// ---------------------------------------------------------------------------
// The benchmarks, registered once the inputs are known.

struct Inputs {
  std::string sample_path;
  std::string large_path;
  std::string corpus_dir;
  std::string sample;
  std::string large;
  std::vector<std::string> corpus;  // every PPD of the corpus, by path
};

// The files named in DIR/list.txt (paths relative to DIR).
std::vector<std::string> CorpusFiles(const std::string& dir) {
  std::vector<std::string> files;
  std::ifstream list(dir + "/list.txt");
  for (std::string line; std::getline(list, line);) {
    if (!line.empty()) files.push_back(dir + "/" + line);
  }
  return files;
}

std::size_t CountLines(const std::string& bytes) {
  std::size_t lines = 0;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))))) {
    ++lines;
    ++p;
  }
  return lines;
}

// Every row: five repetitions, the median kept, CPU time in microseconds.
// (scripts/bench interleaves the repetitions of all rows, so a burst of load
// on the shared machine does not land on one side of a ratio only.)
template <class Fn>
void Register(const std::string& name, Fn fn) {
  benchmark::RegisterBenchmark(name.c_str(), fn)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
}

void RegisterParse(const std::string& row, const std::string& path, const std::string* bytes) {
  Register(row + "/orlixpde", [path](benchmark::State& state) {
    for (auto _ : state) {
      std::unique_ptr<KAVPPD> ppd = OurOpen(path);
      benchmark::DoNotOptimize(ppd->IsValidPPD());
    }
  });
  Register(row + "/libcups", [path](benchmark::State& state) {
    for (auto _ : state) {
      CupsPPD ppd = CupsOpen(path);
      if (!ppd) state.SkipWithError("libcups cannot read the PPD");
      benchmark::DoNotOptimize(ppd.get());
    }
  });
  Register(row + "/floor", [bytes](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(CountLines(*bytes));
  });
}

// The whole corpus in one run on each side: every file parsed once, the
// total CPU time kept (one iteration, no repetitions: it takes a while).
void RegisterCorpus(const std::vector<std::string>* files) {
  auto once = [](const std::string& name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->Iterations(1)->Unit(benchmark::kMillisecond);
  };
  once("parse_corpus/orlixpde", [files](benchmark::State& state) {
    for (auto _ : state) {
      for (const std::string& path : *files) {
        std::unique_ptr<KAVPPD> ppd = OurOpen(path);
        benchmark::DoNotOptimize(ppd->IsValidPPD());
      }
    }
  });
  once("parse_corpus/libcups", [files](benchmark::State& state) {
    for (auto _ : state) {
      for (const std::string& path : *files) {
        CupsPPD ppd = CupsOpen(path);
        benchmark::DoNotOptimize(ppd.get());
      }
    }
  });
}

void RegisterConstraints(const std::string& path) {
  // The model as the parse left it: every control at its default, the
  // constraint store filled from the PPD's lines.
  Register("constraint/orlixpde", [path](benchmark::State& state) {
    CupsPPD cups = CupsOpen(path);
    std::vector<Question> questions = PopupQuestions(cups.get());
    std::vector<std::pair<std::string, std::string>> keys;
    for (const Question& q : questions) keys.emplace_back("*" + q.option, q.choice);
    std::unique_ptr<KAVPPD> ppd = OurOpen(path);
    std::size_t next = 0;
    long constrained = 0;
    for (auto _ : state) {
      bool answer = ppd->IsKVConstrained(keys[next].first.c_str(), keys[next].second.c_str());
      constrained += answer;
      if (++next == keys.size()) next = 0;
    }
    state.counters["constrained"] = benchmark::Counter(static_cast<double>(constrained),
                                                       benchmark::Counter::kAvgIterations);
  });
  Register("constraint/libcups", [path](benchmark::State& state) {
    CupsPPD cups = CupsOpen(path);
    std::vector<Question> questions = PopupQuestions(cups.get());
    std::size_t next = 0;
    long constrained = 0;
    for (auto _ : state) {
      constrained += CupsIsConstrained(cups.get(), questions[next]);
      if (++next == questions.size()) next = 0;
    }
    state.counters["constrained"] = benchmark::Counter(static_cast<double>(constrained),
                                                       benchmark::Counter::kAvgIterations);
  });
}

// Pressing Print on the sample with a few usual choices: two-sided, a job
// note, a watermark. Ours: the feature-code walk into the ticket, the option
// values into the print settings and the ticket's XML. libcups: marking the
// same standard choice and emitting the feature code of every marked option.
void RegisterPrintPath(const std::string& path) {
  Register("print/orlixpde", [path](benchmark::State& state) {
    orlix::MemoryHost host;
    orlix::ScopedCurrentHost installed(host);
    std::unique_ptr<KAVPPD> ppd = OurOpen(path);
    auto set = [&](const char* keyword, const char* value) {
      if (PPDXControl* control = ppd->GetControls()->Find(keyword, nullptr, true)) {
        control->SetCurrentControlWithCFString(value);
      } else {
        state.SkipWithError((std::string("the sample has no ") + keyword).c_str());
      }
    };
    set("*VXDuplex", "DuplexNoTumble");
    set("*Notes1", "Deliver to room 4.12");
    PDEData data(ppd.get(), "bench", host.GetPrintSession());
    data.watermarks().Add("0,10,20,255,0,0,x,1,x,450,x,x,72,Helvetica,Confidential");
    data.watermarks().Select(0);
    PrintSettingsTicket settings_ticket(host.GetPrintSession(), host.GetPrintSettings());
    for (auto _ : state) {
      KAVJobTicket ticket(&settings_ticket, host.GetPrintSettings(), "KAV.PSData.bench");
      data.OutPostscriptData(ticket, host.GetPrintSession());
      ticket.SavePPDForAllKeys(ppd.get(), ticket.Key());
      std::optional<std::string> xml = ticket.Save();
      if (!xml) state.SkipWithError("the ticket was not serialised");
      benchmark::DoNotOptimize(xml);
    }
  });
  Register("print/libcups", [path](benchmark::State& state) {
    CupsPPD cups = CupsOpen(path);
    cups_option_t* options = nullptr;
    int count = cupsAddOption("VXDuplex", "DuplexNoTumble", 0, &options);
    for (auto _ : state) {
      cupsMarkOptions(cups.get(), count, options);
      std::size_t bytes = 0;
      for (ppd_section_t section : {PPD_ORDER_EXIT, PPD_ORDER_PROLOG, PPD_ORDER_DOCUMENT, PPD_ORDER_ANY, PPD_ORDER_PAGE}) {
        char* code = ppdEmitString(cups.get(), section, 0.0);
        if (code) bytes += std::strlen(code);
        std::free(code);
      }
      benchmark::DoNotOptimize(bytes);
    }
    cupsFreeOptions(count, options);
  });
}

constexpr std::size_t kSectionBytes = 1u << 20;

// Sections as the server data holds them: wide text, four bytes per
// character.
std::string WideTrayText(std::size_t count) {
  std::string narrow = TrayText(count / 4), out;
  out.reserve(count);
  for (char c : narrow) {
    out += c;
    out.append(3, '\0');
  }
  return out;
}

std::string Zlib9(const std::string& bytes) {
  std::string out(compressBound(bytes.size()), '\0');
  uLongf size = out.size();
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 9);
  out.resize(size);
  return out;
}

// Encode and decode of one section text, ours (bidi data lines: compress,
// Base64, lines) beside zlib alone (compress2 level 9, uncompress).
void RegisterSectionRows(const std::string& row, std::string (*text)(std::size_t)) {
  Register(row + "_encode/orlixpde", [text](benchmark::State& state) {
    const std::string bytes = text(kSectionBytes);
    for (auto _ : state) {
      std::string lines = orlix::EncodeBidiDataLines("VXTrayInfo", bytes);
      benchmark::DoNotOptimize(lines);
    }
  });
  Register(row + "_encode/zlib", [text](benchmark::State& state) {
    const std::string bytes = text(kSectionBytes);
    std::vector<Bytef> out(compressBound(bytes.size()));
    for (auto _ : state) {
      uLongf size = out.size();
      compress2(out.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 9);
      benchmark::DoNotOptimize(size);
    }
  });
  Register(row + "_decode/orlixpde", [text](benchmark::State& state) {
    const std::string lines = orlix::EncodeBidiDataLines("VXTrayInfo", text(kSectionBytes));
    for (auto _ : state) {
      orlix::SectionReadResult result = orlix::ReadSectionFromText(lines, "VXTrayInfo");
      if (result.bytes.size() != kSectionBytes) state.SkipWithError("section read back wrong");
      benchmark::DoNotOptimize(result);
    }
  });
  Register(row + "_decode/zlib", [text](benchmark::State& state) {
    const std::string bytes = text(kSectionBytes);
    const std::string packed = Zlib9(bytes);
    // Into a fresh buffer each time, as our reader returns a new block.
    for (auto _ : state) {
      auto out = std::make_unique_for_overwrite<Bytef[]>(bytes.size());
      uLongf size = bytes.size();
      uncompress(out.get(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size());
      benchmark::DoNotOptimize(size);
    }
  });
}

void RegisterSections() {
  RegisterSectionRows("section", TrayText);
  RegisterSectionRows("section_wide", WideTrayText);
}

// "ours N kB, zlib M kB": the compressed size on each side.
std::string CompressedSizes(std::string (*text)(std::size_t)) {
  const std::string bytes = text(kSectionBytes);
  const double ours = static_cast<double>(orlix::DeflateSection(bytes).size());
  const double zlib = static_cast<double>(Zlib9(bytes).size());
  char out[96];
  std::snprintf(out, sizeof out, "%.1f kB against %.1f kB", ours / 1e3, zlib / 1e3);
  return out;
}

// ---------------------------------------------------------------------------
// The table.

class CollectingReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
        continue;
      }
      // Keep the median when there are repetitions, the single run otherwise.
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration && run.repetitions > 1) continue;
      double ns = run.GetAdjustedCPUTime() * Multiplier(run.time_unit);
      ns_[name] = ns;
      for (const auto& [counter, value] : run.counters) counters_[name + ":" + counter] = value;
      std::fprintf(stderr, ".");  // progress; the table follows at the end
    }
  }

  std::optional<double> Ns(const std::string& name) const {
    auto it = ns_.find(name);
    if (it == ns_.end()) return std::nullopt;
    return it->second;
  }
  std::optional<double> Counter(const std::string& name) const {
    auto it = counters_.find(name);
    if (it == counters_.end()) return std::nullopt;
    return it->second;
  }

 private:
  static double Multiplier(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1.0;
    }
  }
  std::map<std::string, double> ns_;
  std::map<std::string, double> counters_;
};

std::string Time(std::optional<double> ns) {
  if (!ns) return "-";
  char text[32];
  if (*ns >= 1e6) std::snprintf(text, sizeof text, "%.2f ms", *ns / 1e6);
  else if (*ns >= 1e3) std::snprintf(text, sizeof text, "%.2f us", *ns / 1e3);
  else std::snprintf(text, sizeof text, "%.1f ns", *ns);
  return text;
}

std::string Size(double bytes) {
  char text[32];
  if (bytes >= 1e6) std::snprintf(text, sizeof text, "%.2f MB", bytes / 1e6);
  else std::snprintf(text, sizeof text, "%.1f kB", bytes / 1e3);
  return text;
}

struct Row {
  std::string label;
  std::string ours;
  std::string theirs;
  std::string floor;
  std::string ratio_name;  // "parse-sample libcups/orlixpde"
  std::optional<double> ratio;
};

Row TimeRow(const CollectingReporter& r, const std::string& label, const std::string& name,
            const std::string& them, bool floor) {
  Row row{label, Time(r.Ns(name + "/orlixpde")), Time(r.Ns(name + "/" + them)),
          floor ? Time(r.Ns(name + "/floor")) : "", "", std::nullopt};
  std::string ratio_row = name;
  std::replace(ratio_row.begin(), ratio_row.end(), '_', '-');
  row.ratio_name = ratio_row + " " + them + "/orlixpde";
  if (r.Ns(name + "/orlixpde") && r.Ns(name + "/" + them)) row.ratio = *r.Ns(name + "/" + them) / *r.Ns(name + "/orlixpde");
  return row;
}

void PrintTable(const std::vector<Row>& rows) {
  std::printf("\n%-44s %-32s %-32s %s\n", "row", "orlixpde", "libcups / zlib", "floor (memchr)");
  for (const Row& row : rows) {
    std::printf("%-44s %-32s %-32s %s\n", row.label.c_str(), row.ours.c_str(), row.theirs.c_str(),
                row.floor.c_str());
  }
  std::printf("\n");
  for (const Row& row : rows) {
    if (row.ratio) std::printf("ratio %s: %.2f\n", row.ratio_name.c_str(), *row.ratio);
    else std::printf("ratio %s: not measured\n", row.ratio_name.c_str());
  }
}

bool TakeOption(const char* arg, const char* name, std::string& value) {
  std::size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
  value = arg + n + 1;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Inputs in;
  in.sample_path = DefaultSamplePath();
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && (TakeOption(argv[i], "--sample", in.sample_path) || TakeOption(argv[i], "--large", in.large_path) ||
                  TakeOption(argv[i], "--corpus", in.corpus_dir))) {
      continue;
    }
    if (i > 0 && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)) {
      std::printf("usage: side_by_side_bench [--sample=PPD] [--large=PPD] [--corpus=DIR] [--benchmark_...]\n"
                  "Measures orlixpde beside libcups and zlib; prints one table and ratio lines.\n"
                  "The large PPD is written by bench/make_large_ppd.py, the corpus folder (with\n"
                  "list.txt) by scripts/corpus_gather.py; scripts/bench does both.\n");
      return 0;
    }
    rest.push_back(argv[i]);
  }
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) return 2;

  in.sample = ReadFile(in.sample_path);
  if (in.sample.empty()) {
    std::fprintf(stderr, "side_by_side_bench: cannot read %s\n", in.sample_path.c_str());
    return 2;
  }
  if (!in.large_path.empty()) {
    in.large = ReadFile(in.large_path);
    if (in.large.empty()) {
      std::fprintf(stderr, "side_by_side_bench: cannot read %s\n", in.large_path.c_str());
      return 2;
    }
  }

  if (!in.corpus_dir.empty()) {
    in.corpus = CorpusFiles(in.corpus_dir);
    if (in.corpus.empty()) {
      std::fprintf(stderr, "side_by_side_bench: no files listed in %s/list.txt\n", in.corpus_dir.c_str());
      return 2;
    }
  }

  RegisterParse("parse_sample", in.sample_path, &in.sample);
  if (!in.large.empty()) {
    RegisterParse("parse_large", in.large_path, &in.large);
    RegisterConstraints(in.large_path);
  }
  if (!in.corpus.empty()) RegisterCorpus(&in.corpus);
  RegisterPrintPath(in.sample_path);
  RegisterSections();

  CollectingReporter reporter;
  std::fprintf(stderr, "measuring");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fprintf(stderr, "\n");
  benchmark::Shutdown();

  std::vector<Row> rows;
  rows.push_back(TimeRow(reporter, "parse + model, sample (" + Size(static_cast<double>(in.sample.size())) + ")",
                         "parse_sample", "libcups", true));
  if (!in.large.empty()) {
    rows.push_back(TimeRow(reporter, "parse + model, large (" + Size(static_cast<double>(in.large.size())) + ")",
                           "parse_large", "libcups", true));
    Row constraint = TimeRow(reporter, "constraint question, large", "constraint", "libcups", false);
    if (auto share = reporter.Counter("constraint/orlixpde:constrained")) {
      constraint.label += " (" + std::to_string(static_cast<int>(*share * 100 + 0.5)) + "% yes)";
    }
    rows.push_back(constraint);
  }
  if (!in.corpus.empty()) {
    rows.push_back(TimeRow(reporter, "parse + model, Debian corpus (" + std::to_string(in.corpus.size()) + " files)",
                           "parse_corpus", "libcups", false));
  }
  rows.push_back(TimeRow(reporter, "print path, sample (vs ppdEmitString)", "print", "libcups", false));
  rows.push_back(TimeRow(reporter, "section encode, 1 MiB (vs compress2)", "section_encode", "zlib", false));
  rows.push_back(TimeRow(reporter, "section decode, 1 MiB (vs uncompress)", "section_decode", "zlib", false));
  rows.push_back(TimeRow(reporter, "section encode, 1 MiB wide (vs compress2)", "section_wide_encode", "zlib", false));
  rows.push_back(TimeRow(reporter, "section decode, 1 MiB wide (vs uncompress)", "section_wide_decode", "zlib", false));

  if (!in.large.empty()) {
    HeapUse ours = MeasureHeap([&] { return OurOpen(in.large_path); });
    HeapUse cups = MeasureHeap([&] { return CupsOpen(in.large_path); });
    double file = static_cast<double>(in.large.size());
    char text[2][96];
    std::snprintf(text[0], sizeof text[0], "%s (%.1fx), kept %s", Size(static_cast<double>(ours.peak)).c_str(),
                  static_cast<double>(ours.peak) / file, Size(static_cast<double>(ours.retained)).c_str());
    std::snprintf(text[1], sizeof text[1], "%s (%.1fx), kept %s", Size(static_cast<double>(cups.peak)).c_str(),
                  static_cast<double>(cups.peak) / file, Size(static_cast<double>(cups.retained)).c_str());
    Row memory{"peak heap, large model (x file size)", text[0], text[1], "", "memory libcups/orlixpde",
               static_cast<double>(cups.peak) / static_cast<double>(std::max<std::size_t>(ours.peak, 1))};
    rows.push_back(memory);
  }
  PrintTable(rows);
  std::printf("section stream, 1 MiB: %s; wide: %s\n", CompressedSizes(TrayText).c_str(),
              CompressedSizes(WideTrayText).c_str());
  return 0;
}
#pragma GCC diagnostic pop
