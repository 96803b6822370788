// orlixpde bidi: what the print server reports, as the driver sees it.
//   fetch  asks the queue's command processor for fresh server data
//          ("Command_UpdateCommands") and waits for the bidi data file
//   show   decodes a bidi data file into the records the JP module gets
#include <cups/cups.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model_support.h"
#include "host/cups/cups_host.h"
#include "serverdata/command_job_seam.h"
#include "serverdata/ppd_file_ptr.h"
#include "serverdata/published_server_data.h"
#include "serverdata/section_chunks.h"
#include "serverdata/server_data_fetch.h"
#include "serverdata/server_data_texts.h"
#include "serverdata/wide_text.h"
#include "subcommand.h"
#include "util/queue_folders.h"

namespace {

// Printed to standard output for --help, and after the message of every usage error on standard
// error.
constexpr const char* kUsage =
    "Usage: orlixpde bidi fetch -d QUEUE --address HOST[:PORT] [--json]\n"
    "       orlixpde bidi show [FILE | -d QUEUE] [--json]\n"
    "\n"
    "fetch  asks the queue's command processor to fetch the print server's data\n"
    "       (a \"Command_UpdateCommands\" command job to QUEUE; the processor asks\n"
    "       ipp://HOST:PORT/ipp/print, port 631 by default), waits for the queue's\n"
    "       bidi data file, or for the same data in the queue's PPD when this\n"
    "       machine is not the print server (up to about 25 s), and shows it as\n"
    "       'show' does. Only root or the group lpadmin may name another host\n"
    "       than the queue's own.\n"
    "show   decodes a bidi data file (FILE, or the file of QUEUE in the driver's\n"
    "       folder, else the data last published in QUEUE's PPD) into what the\n"
    "       job-properties window is given: trays and their paper, toner\n"
    "       levels, server facts, features, presets, help strings, defaults and\n"
    "       the server's description.\n"
    "  --json                 one JSON object instead of text\n"
    "\n"
    "Exit status: 0 shown; 1 the print server could not be reached (its reason is\n"
    "printed; the last good data stays), the queue refused the request or no data\n"
    "arrived in time; 2 usage error or an unreadable file.\n";

// Returns 2, the usage-error status kUsage promises.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "orlixpde bidi: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// U turns wide text into UTF-8; J also quotes and escapes it as a JSON string.
std::string U(const std::wstring& text) { return orlix::WideToUtf8(text); }
std::string J(const std::wstring& text) { return orlixpde::JsonString(U(text)); }

// Returns nothing only when the key is absent. Any other read outcome is still turned into wide
// text, so damage shows up later, in the parsers.
std::optional<std::wstring> Section(const std::string& text, const char* key) {
  orlix::SectionReadResult read = orlix::ReadSectionFromText(text, key);
  if (read.outcome == orlix::SectionReadResult::Outcome::kMissing) return std::nullopt;
  return orlix::SectionBytesToWide(read.bytes);
}

// Keeps the pairs' order and any repeated key as it comes, e.g. {"a": "1", "b": "2"}.
std::string PairsJson(const orlix::WidePairs& pairs) {
  std::string out = "{";
  for (std::size_t i = 0; i < pairs.size(); ++i) out += (i ? ", " : "") + J(pairs[i].first) + ": " + J(pairs[i].second);
  return out + "}";
}

std::string LinesJson(const std::vector<std::wstring>& lines) {
  std::string out = "[";
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? ", " : "") + J(lines[i]);
  return out + "]";
}

// Every section the callbacks serve, decoded as they decode it.
struct Decoded {
  // An empty optional is either a section absent from the text or one that failed to parse; the
  // second kind also has its key in `damaged`.
  std::optional<std::vector<orlix::TrayRecord>> trays;
  std::optional<std::vector<orlix::TonerRecord>> toners;
  std::optional<orlix::WidePairs> facts, features, defaults, colorDefaults, queueProperties, lockedKeys;
  std::optional<std::vector<std::wstring>> presets, helpStrings, deviceLinks;
  // One entry per name in `presets`, in list order; empty unless the list parsed and a PresetsData
  // section exists.
  std::vector<std::pair<std::wstring, orlix::PresetGroups>> presetData;
  std::optional<std::wstring> description, chromata;
  std::vector<std::string> damaged;  // sections present that do not parse
};

Decoded Decode(const std::string& text) {
  Decoded d;
  // Sets `target` from the parser when the section is there; a parser that returns nothing marks
  // the key damaged. An absent section leaves both untouched.
  auto take = [&](const char* key, auto parse, auto& target) {
    if (std::optional<std::wstring> s = Section(text, key)) {
      target = parse(*s);
      if (!target) d.damaged.push_back(key);
    }
  };
  take("TrayInfo", orlix::ParseTrayText, d.trays);
  take("TonerInfo", orlix::ParseTonerText, d.toners);
  take("PpdDefaults", orlix::ParseCountedPairs, d.defaults);
  take("ColorDefaultList", orlix::ParseCountedPairs, d.colorDefaults);
  take("QueuePropList", orlix::ParseCountedPairs, d.queueProperties);
  take("ListLockedKeys", orlix::ParseCountedPairs, d.lockedKeys);
  take("DeviceLinkProfilesList", orlix::ParseCountedLines, d.deviceLinks);
  // Wrapped in lambdas because these parsers take two more arguments than `take` passes.
  take("PresetsList", [](std::wstring_view t) { return orlix::ParseCountedStrings(t, 1023, false); }, d.presets);
  take("CDIHelpStrings", [](std::wstring_view t) { return orlix::ParseCountedStrings(t, 2047, true); },
       d.helpStrings);
  // These four bypass `take`: their results are stored as parsed and never counted as damaged.
  // BidiData and Chromata are kept as raw text.
  if (auto s = Section(text, "ServerInfo")) d.facts = orlix::ParseServerFacts(*s);
  if (auto s = Section(text, "ServerFeatureSupport")) d.features = orlix::ParseServerFeatures(*s);
  if (auto s = Section(text, "BidiData")) d.description = *s;
  if (auto s = Section(text, "Chromata")) d.chromata = *s;
  if (d.presets) {
    if (auto data = Section(text, "PresetsData")) {
      // Each name is looked up in the same PresetsData text.
      for (const std::wstring& name : *d.presets) d.presetData.emplace_back(name, orlix::ParsePresetData(*data, name));
    }
  }
  return d;
}

// Prints each present section under a heading, in a fixed order; absent sections print nothing.
void PrintText(const Decoded& d) {
  auto heading = [](const char* title) { std::printf("%s:\n", title); };
  auto pairs = [](const orlix::WidePairs& p) {
    for (const auto& [k, v] : p) std::printf("  %s = %s\n", U(k).c_str(), U(v).c_str());
  };
  if (d.trays) {
    heading("Trays");
    for (const auto& t : *d.trays) {
      // Prints the tray's first text, then the second or "(no paper)" when that is empty, then the
      // third after a comma when present, and both integers. Texts four to eight follow in
      // brackets.
      std::printf("  %s: %s%s%s  level %d, capacity %d", U(t.text[0]).c_str(),
                  t.text[1].empty() ? "(no paper)" : U(t.text[1]).c_str(), t.text[2].empty() ? "" : ", ",
                  U(t.text[2]).c_str(), t.integer1, t.integer2);
      std::printf("  [%s|%s|%s|%s|%s]\n", U(t.text[3]).c_str(), U(t.text[4]).c_str(), U(t.text[5]).c_str(),
                  U(t.text[6]).c_str(), U(t.text[7]).c_str());
    }
  }
  if (d.toners) {
    heading("Toner");
    for (const auto& t : *d.toners) {
      std::printf("  %s: %d of %d%s%s\n", U(t.name).c_str(), t.integer1, t.integer2, t.text ? "  " : "",
                  t.text ? U(*t.text).c_str() : "");
    }
  }
  // The comma operator runs both calls only when the section is there.
  if (d.facts) heading("Server facts"), pairs(*d.facts);
  if (d.features) heading("Server features"), pairs(*d.features);
  if (d.defaults) heading("Printer defaults (PPD keywords)"), pairs(*d.defaults);
  if (d.colorDefaults) heading("Colour defaults"), pairs(*d.colorDefaults);
  if (d.queueProperties) heading("Hold queue properties"), pairs(*d.queueProperties);
  if (d.lockedKeys) heading("Locked keys"), pairs(*d.lockedKeys);
  if (d.presets) {
    heading("Server presets");
    for (const auto& [name, groups] : d.presetData) {
      std::printf("  %s\n", U(name).c_str());
      // Any of the three groups may be absent; those present print in this order.
      for (const auto* lines : {&groups.jp, &groups.impose, &groups.preset}) {
        if (*lines) {
          for (const auto& l : **lines) std::printf("    %s\n", U(l).c_str());
        }
      }
    }
  }
  if (d.helpStrings) {
    heading("Help strings");
    for (const auto& s : *d.helpStrings) std::printf("  %s\n", U(s).c_str());
  }
  if (d.deviceLinks) {
    heading("Device-link profiles");
    for (const auto& s : *d.deviceLinks) std::printf("  %s\n", U(s).c_str());
  }
  if (d.description) std::printf("Server description:\n%s\n", U(*d.description).c_str());
  // Damaged keys come last, in the order Decode met them.
  for (const std::string& key : d.damaged) std::printf("Damaged section: %s\n", key.c_str());
}

// Builds one JSON object in which each present section becomes a field. Fields are joined with
// ",\n " so each starts its own line, and absent sections are left out rather than written as
// null.
void PrintJson(const Decoded& d) {
  std::vector<std::string> fields;
  if (d.trays) {
    std::string a = "[";
    for (std::size_t i = 0; i < d.trays->size(); ++i) {
      const auto& t = (*d.trays)[i];
      a += (i ? ", " : "") + std::string("{\"text\": [");
      // All eight texts are written, empty ones as "".
      for (int k = 0; k < 8; ++k) a += (k ? ", " : "") + J(t.text[k]);
      a += "], \"integer1\": " + std::to_string(t.integer1) + ", \"integer2\": " + std::to_string(t.integer2) + "}";
    }
    fields.push_back("\"trays\": " + a + "]");
  }
  if (d.toners) {
    std::string a = "[";
    for (std::size_t i = 0; i < d.toners->size(); ++i) {
      const auto& t = (*d.toners)[i];
      // integer1 and integer2 appear as level and scale, and a missing text becomes JSON null. The
      // other three integers go into one array.
      a += (i ? ", " : "") + std::string("{\"name\": ") + J(t.name) + ", \"level\": " + std::to_string(t.integer1) +
           ", \"scale\": " + std::to_string(t.integer2) + ", \"text\": " + (t.text ? J(*t.text) : "null") +
           ", \"integers\": [" + std::to_string(t.integer3) + ", " + std::to_string(t.integer4) + ", " +
           std::to_string(t.integer5) + "]}";
    }
    fields.push_back("\"toners\": " + a + "]");
  }
  auto pairs = [&](const char* name, const std::optional<orlix::WidePairs>& p) {
    if (p) fields.push_back("\"" + std::string(name) + "\": " + PairsJson(*p));
  };
  pairs("serverInfo", d.facts);
  pairs("serverFeatures", d.features);
  pairs("ppdDefaults", d.defaults);
  pairs("colorDefaults", d.colorDefaults);
  pairs("holdQueueProperties", d.queueProperties);
  pairs("lockedKeys", d.lockedKeys);
  if (d.presets) {
    std::string a = "[";
    for (std::size_t i = 0; i < d.presetData.size(); ++i) {
      const auto& [name, g] = d.presetData[i];
      a += (i ? ", " : "") + std::string("{\"name\": ") + J(name);
      if (g.jp) a += ", \"jp\": " + LinesJson(*g.jp);
      if (g.impose) a += ", \"impose\": " + LinesJson(*g.impose);
      if (g.preset) a += ", \"preset\": " + LinesJson(*g.preset);
      a += "}";
    }
    fields.push_back("\"presets\": " + a + "]");
  }
  if (d.helpStrings) fields.push_back("\"helpStrings\": " + LinesJson(*d.helpStrings));
  if (d.deviceLinks) fields.push_back("\"deviceLinkProfiles\": " + LinesJson(*d.deviceLinks));
  if (d.description) fields.push_back("\"description\": " + J(*d.description));
  if (!d.damaged.empty()) {
    std::string a = "[";
    // Keys are narrow strings already, so they skip the wide-text conversion.
    for (std::size_t i = 0; i < d.damaged.size(); ++i) a += (i ? ", " : "") + orlixpde::JsonString(d.damaged[i]);
    fields.push_back("\"damaged\": " + a + "]");
  }
  std::string out = "{";
  for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? ",\n " : "") + fields[i];
  std::printf("%s}\n", out.c_str());
}

// Returns nothing only when the file cannot be opened; an empty file gives an empty string.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Now, on the clock the file system stamps files with.
timespec FileClockNow() {
  // The coarse clock ticks as Linux file time stamps do. A finer clock could read later than the
  // stamp of a file written just after it, and WrittenSince would then miss that file.
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

// Whether `path` was written at or after `since`.
bool WrittenSince(const std::string& path, const timespec& since) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  const timespec& m = info.st_mtim;
  // Equal stamps count: a file written in the same tick as `since` is new.
  return m.tv_sec > since.tv_sec || (m.tv_sec == since.tv_sec && m.tv_nsec >= since.tv_nsec);
}

// Always returns 0, even when every section was absent or damaged.
int Show(const std::string& text, bool json) {
  Decoded d = Decode(text);
  if (json) PrintJson(d);
  else PrintText(d);
  return 0;
}

struct Args {
  std::string queue, address, file;
  bool json = false;
};

// Checks the queue option, the address form, the queue name as a file name and then the queue in
// CUPS, all before anything is sent; each failure exits 2.
int Fetch(const Args& args) {
  if (args.queue.empty()) return UsageError("fetch needs -d QUEUE");
  orlix::ParsedAddress parsed;
  if (!orlix::ParseServerAddress(args.address, &parsed)) {
    return UsageError("--address needs HOST[:PORT] (letters, digits, '-', '.'; [IPv6]; port 1-65535)");
  }
  if (!orlix::IsUsableQueueName(args.queue)) return UsageError("'" + args.queue + "' cannot name the queue's files");
  orlix::QueueFolders folders = orlix::DriverQueueFolders();
  // The processor may write three files: the data, the marker present while the data is written,
  // and the connection error.
  std::string data = orlix::BidiDataFilePath(folders.bidi, args.queue);
  std::string marker = orlix::BidiMarkerFilePath(folders.bidi, args.queue);
  std::string error = orlix::ConnectionErrorFilePath(folders.cache, args.queue);

  orlix::CupsPrinter printer(args.queue);
  if (!printer.Exists()) {
    std::fprintf(stderr, "orlixpde bidi: the print system has no queue '%s'\n", args.queue.c_str());
    return 2;
  }
  // Only what the command processor writes for this request counts: the
  // last good data stays in place until a fetch replaces it.
  const timespec since = FileClockNow();
  std::string ppd = printer.PPDPath().value_or("");
  const std::string id = orlix::NewUUIDString();
  // Joins the request id, address and PPD path with "::DELIMIT::". The id also picks out this
  // request's answer when it is probed for in the print system.
  std::string request = id + "::DELIMIT::" + args.address + "::DELIMIT::" + ppd;
  if (printer.SendCommand(request, "Command_UpdateCommands") != 0) {
    std::fprintf(stderr, "orlixpde bidi: the request could not be sent to '%s': %s\n", args.queue.c_str(),
                 cupsLastErrorString());
    return 2;
  }
  const int job = printer.LastJobId();
  using namespace std::chrono_literals;
  // As the panel waits: the file (or the error file) every 50 ms, about
  // 25 s; then while the marker says it is being written. Once the job
  // ended, its answer is also in the queue's PPD: a desktop that reaches
  // the queue over the network sees only that. A request the queue ended
  // without an answer has failed: no use waiting longer.
  bool arrived = false;
  // 501 tries 50 ms apart take about 25 s.
  for (int attempt = 0; attempt < 501 && !arrived; ++attempt) {
    // A fresh error file with no fresh data ends the wait with exit 1 and the processor's reason,
    // newline-terminated.
    if (WrittenSince(error, since) && !WrittenSince(data, since)) {
      std::string reason = ReadFile(error).value_or("");
      std::fprintf(stderr, "orlixpde bidi: no new server data from '%s': %s", args.address.c_str(), reason.c_str());
      if (reason.empty() || reason.back() != '\n') std::fputc('\n', stderr);
      return 1;
    }
    arrived = WrittenSince(data, since);
    if (arrived) break;
    // On every tenth try, about every half second, and only while neither file is new, asks the
    // print system for the answer published for job and id. Data is shown at once and an error
    // exits 1; any other state keeps waiting.
    if (attempt % 10 == 9 && !WrittenSince(data, since) && !WrittenSince(error, since)) {
      const orlix::PublishedServerData published = orlix::ProbePrintSystemForServerData(args.queue, job, id);
      if (published.state == orlix::PublishedServerData::State::kData) return Show(published.text, args.json);
      if (published.state == orlix::PublishedServerData::State::kError) {
        std::fprintf(stderr, "orlixpde bidi: no new server data from '%s' (job %d): %s\n", args.address.c_str(), job,
                     published.text.c_str());
        return 1;
      }
    }
    std::this_thread::sleep_for(50ms);
  }
  // Once data has arrived, waits up to 61 more times 50 ms, about 3 s, while the marker exists.
  // The data is then read whether or not the marker went away.
  for (int attempt = 0; arrived && attempt < 61 && Exists(marker); ++attempt) std::this_thread::sleep_for(50ms);
  // If nothing arrived, or the file could not be opened when read, the result is exit 1.
  std::optional<std::string> text = arrived ? ReadFile(data) : std::nullopt;
  if (!text) {
    std::fprintf(stderr, "orlixpde bidi: no server data arrived from '%s' in time\n", args.queue.c_str());
    return 1;
  }
  return Show(*text, args.json);
}

// argv[1] is the action. Options and FILE are read from argv[2] on, in any order, before the
// action is checked.
int Run(int argc, char** argv) {
  if (argc < 2) return UsageError("missing fetch or show");
  std::string action = argv[1];
  if (action == "--help" || action == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Args args;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as this option's value and steps past it; returns nothing when the
    // option is last.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--json") {
      args.json = true;
    } else if (a == "-d" || (a.rfind("-d", 0) == 0 && a.size() > 2)) {
      const char* q = a == "-d" ? value() : argv[i] + 2;
      if (q == nullptr || *q == '\0') return UsageError("option '-d' needs QUEUE");
      args.queue = q;
    } else if (a == "--address") {
      const char* v = value();
      if (v == nullptr) return UsageError("option '--address' needs HOST[:PORT]");
      args.address = v;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      return UsageError("unknown option '" + a + "'");
    } else if (args.file.empty()) {
      args.file = a;
    } else {
      return UsageError("more than one FILE");
    }
  }
  if (action == "fetch") {
    if (!args.file.empty()) return UsageError("fetch takes no FILE");
    return Fetch(args);
  }
  if (action != "show") return UsageError("unknown action '" + action + "'");
  // Exactly one source is needed: neither or both is a usage error.
  if (args.file.empty() == args.queue.empty()) return UsageError("show needs FILE or -d QUEUE");
  if (!args.queue.empty()) {
    if (!orlix::IsUsableQueueName(args.queue)) return UsageError("'" + args.queue + "' cannot name the queue's files");
    // With a queue, FILE becomes the queue's bidi data file.
    args.file = orlix::BidiDataFilePath(orlix::DriverQueueFolders().bidi, args.queue);
  }
  std::optional<std::string> text = ReadFile(args.file);
  // The PPD fallback applies only to a queue whose file does not exist at all. A file that exists
  // but cannot be read ends with exit 2 below.
  if (!text && !args.queue.empty() && !Exists(args.file)) {
    // Not the print server: the data the queue last published in its PPD.
    orlix::CupsPrinter printer(args.queue);
    const std::optional<std::string> ppd = printer.PPDPath();
    // With no PPD path, null is passed; an empty published text counts as nothing published.
    orlix::PpdFilePtr file = orlix::OpenPpdFile(ppd ? ppd->c_str() : nullptr);
    if (std::string published = orlix::ReadLastPublishedServerData(file.get()); !published.empty())
      return Show(published, args.json);
    // Nothing fetched yet for the queue: say what to do, not which file.
    std::fprintf(stderr, "orlixpde bidi: no server data for queue '%s' yet: run `orlixpde bidi fetch -d %s --address HOST`\n",
                 args.queue.c_str(), args.queue.c_str());
    return 1;
  }
  if (!text) {
    std::fprintf(stderr, "orlixpde bidi: cannot read '%s'\n", args.file.c_str());
    return 2;
  }
  return Show(*text, args.json);
}

// Registers "bidi" with Run as its entry point when the program's statics are set up.
const orlixpde::Registrar kRegistrar({"bidi", "fetch and show what the print server reports", Run});

}  // namespace
