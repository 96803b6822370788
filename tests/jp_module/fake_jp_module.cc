// A JP module that records the conversation and the callback table, and
// answers as its test script says. Built as a shared library and opened by
// the plug-in like the real module.
#include "fake_jp_module.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "serverdata/jp_module.h"

namespace {

// Every event the module sees, one per line; FakeJP_Log hands out a pointer into it that stays
// valid only until the next event.
std::string g_log;
// Before configuration: begin succeeds, the server is ready on the first poll, the result is 0 and
// both lists are empty.
FakeJPScript g_script{0, 0, 0, "", ""};
// Copies of the script's strings, so the lists do not depend on the caller's pointers after
// FakeJP_Configure returns.
std::string g_settings, g_watermarks;
// Every block Allocate hands out; JP1_1Free removes them and FakeJP_Outstanding reports how many
// remain.
std::set<void*> g_blocks;
// Readiness polls so far; reset by FakeJP_Configure and by each BeginSession.
int g_polls = 0;
// Callback table kept from BeginSession and read while OpenUI runs.
void** g_table = nullptr;
// Never reset, so session ids keep growing across conversations in one process.
int g_sessionCount = 0;

struct Session {
  int id;
};

std::string Narrow(const wchar_t* text) {
  std::string out;
  if (text == nullptr) return "(null)";
  for (; *text; ++text) {
    wchar_t c = *text;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += "\\u" + std::to_string(static_cast<long>(c));
    }
  }
  return out;
}

// Renders a list as "count: key=value ..." for the log; a null list is "null".
std::string Describe(const SDMKeyValueList* list) {
  if (list == nullptr) return "null";
  std::string out = std::to_string(list->count) + ":";
  for (std::uint64_t i = 0; i < list->count; ++i) {
    out += " " + Narrow(list->items[i].key) + "=" + Narrow(list->items[i].value);
  }
  return out;
}

void Log(const std::string& line) { g_log += line + "\n"; }

void* Allocate(std::size_t bytes) {
  // At least one byte, so a zero-size request still gives a distinct non-null block; zeroed memory
  // also terminates the strings Wide builds.
  void* block = std::calloc(1, bytes ? bytes : 1);
  g_blocks.insert(block);
  return block;
}

wchar_t* Wide(const std::string& text) {
  auto* out = static_cast<wchar_t*>(Allocate((text.size() + 1) * sizeof(wchar_t)));
  // Each byte becomes one wchar_t with its unsigned value; the terminator comes from the zeroed
  // block.
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<unsigned char>(text[i]);
  return out;
}

// A list of the script's "key=value" lines, every block from our allocator.
SDMKeyValueList* ListOf(const std::string& lines) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    std::size_t eq = line.find('=');
    // Lines without '=' are skipped; the value keeps everything after the first '='.
    if (eq != std::string::npos) pairs.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  // The list, its items and each string come from Allocate, so the plug-in must free all of them
  // for Outstanding to reach 0; an empty script still gives a one-byte items block.
  auto* list = static_cast<SDMKeyValueList*>(Allocate(sizeof(SDMKeyValueList)));
  list->count = pairs.size();
  list->items = static_cast<SDMKeyValue*>(Allocate(pairs.size() * sizeof(SDMKeyValue)));
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    list->items[i].key = Wide(pairs[i].first);
    list->items[i].value = Wide(pairs[i].second);
  }
  return list;
}

// What a module does while its window is open: look at the table and ask
// for server data through it.
void ExerciseCallbacks(void* handle) {
  std::string slots;
  // Slots 0 and 1 are left out of the list; version and mode are logged from their named slots as
  // integers held in pointers.
  for (int i = 2; i < kJPFunctionTableSlots; ++i) {
    if (g_table[i] != nullptr) slots += " " + std::to_string(i);
  }
  Log("table version=" + std::to_string(reinterpret_cast<std::intptr_t>(g_table[kSlotVersion])) +
      " mode=" + std::to_string(reinterpret_cast<std::intptr_t>(g_table[kSlotBidiMode])) + " slots:" + slots);
  auto freeBlock = reinterpret_cast<SDMFreeFn>(g_table[kSlotFree]);
  // Two-way mode only when the mode slot holds exactly 1.
  bool bidi = reinterpret_cast<std::intptr_t>(g_table[kSlotBidiMode]) == 1;

  wchar_t* text = nullptr;
  int status = reinterpret_cast<SDMGetTextFn>(g_table[kSlotGetServerData])(handle, &text);
  std::string server = Narrow(text);
  Log("server data " + std::to_string(status) + " " + server.substr(0, 40));
  if (text != nullptr) {
    void* block = text;
    // Two-way results are ours (SDMAllocMemory); the other mode's come from
    // the plug-in's allocator, and its free callback knows that.
    if (bidi && g_blocks.count(block) == 0) Log("server data not from SDMAllocMemory");
    // The result is released through the table's free callback in both modes.
    freeBlock(&block);
  }

  wchar_t* version = nullptr;
  reinterpret_cast<SDMGetDriverVersionFn>(g_table[kSlotGetDriverVersion])(handle, 1, &version);
  Log("driver version " + Narrow(version));
  void* versionBlock = version;
  std::free(versionBlock);  // the plug-in's allocator in both modes

  if (bidi) {
    SDMTonerInfoArray* toners = nullptr;
    // Each toner's name, its text if present, the items array and the record are freed one by one
    // through the table's callback.
    status = reinterpret_cast<SDMGetTonerInfoFn>(g_table[kSlotGetTonerInfo])(handle, 0, &toners);
    std::string line = "toners " + std::to_string(status);
    if (toners != nullptr) {
      for (int i = 0; i < toners->count; ++i) {
        line += " " + Narrow(toners->items[i].name) + "=" + std::to_string(toners->items[i].integer1);
        void* name = toners->items[i].name;
        freeBlock(&name);
        if (toners->items[i].text != nullptr) {
          void* t = toners->items[i].text;
          freeBlock(&t);
        }
      }
      void* items = toners->items;
      if (items) freeBlock(&items);
      void* record = toners;
      freeBlock(&record);
    }
    Log(line);
  }
}

}  // namespace

extern "C" {

// Resets the log and poll count but neither the outstanding blocks nor the session counter.
__attribute__((visibility("default"))) void FakeJP_Configure(const FakeJPScript* script) {
  g_script = *script;
  g_settings = script->settings ? script->settings : "";
  g_watermarks = script->watermarks ? script->watermarks : "";
  g_log.clear();
  g_polls = 0;
}

__attribute__((visibility("default"))) const char* FakeJP_Log() { return g_log.c_str(); }

__attribute__((visibility("default"))) int FakeJP_Outstanding() { return static_cast<int>(g_blocks.size()); }

// A failing status returns before the table is kept or a session made, so no EndSession follows.
__attribute__((visibility("default"))) int JP1_1BeginSession(void** table, void** session) {
  Log("BeginSession");
  if (g_script.beginStatus != 0) return g_script.beginStatus;
  g_table = table;
  *session = new Session{++g_sessionCount};
  g_polls = 0;
  return 0;
}

__attribute__((visibility("default"))) int JP1_1IsServerReady(void*) {
  // Ready once the polls before this one reach readyAfterPolls; with 2, calls one and two answer 0
  // and the third logs "after 3". A negative value is never ready.
  bool ready = g_script.readyAfterPolls >= 0 && g_polls >= g_script.readyAfterPolls;
  ++g_polls;
  if (ready) Log("IsServerReady after " + std::to_string(g_polls));
  return ready ? 1 : 0;
}

__attribute__((visibility("default"))) int JP1_1SetJobKeyValues(void*, SDMKeyValueList* list) {
  Log("SetJobKeyValues " + Describe(list));
  return 0;
}

__attribute__((visibility("default"))) int JPSetJobReadOnlyKeys(void*, SDMKeyValueList* list) {
  Log("SetJobReadOnlyKeys " + Describe(list));
  return 0;
}

__attribute__((visibility("default"))) int JP1_1SetJobVeiledKeys(void*, SDMKeyValueList* list) {
  Log("SetJobVeiledKeys " + Describe(list));
  return 0;
}

__attribute__((visibility("default"))) int JP1_1SetWatermarks(void*, SDMKeyValueList* list) {
  Log("SetWatermarks " + Describe(list));
  return 0;
}

__attribute__((visibility("default"))) int JP1_1OpenUI(void* session, const char* title, std::int32_t a,
                                                       std::int32_t b, std::int32_t* result) {
  // OpenUI logs the title and both numbers, then acts as an open window does before giving the
  // scripted result; its own return is always 0.
  Log(std::string("OpenUI '") + title + "' " + std::to_string(a) + " " + std::to_string(b));
  ExerciseCallbacks(session);
  *result = g_script.result;
  return 0;
}

// The second pointer is ignored; each call builds a fresh list from the script's settings.
__attribute__((visibility("default"))) int JP1_1GetJobKeyValues(void*, std::int32_t which, std::int32_t*,
                                                                SDMKeyValueList** list) {
  Log("GetJobKeyValues " + std::to_string(which));
  *list = ListOf(g_settings);
  return 0;
}

__attribute__((visibility("default"))) int JP1_1GetWatermarks(void*, SDMKeyValueList** list) {
  Log("GetWatermarks");
  *list = ListOf(g_watermarks);
  return 0;
}

// A null argument returns kSDMNullArgument; a block not in the set is logged but freed anyway, and
// the caller's pointer is set to null.
__attribute__((visibility("default"))) int JP1_1Free(void** block) {
  if (block == nullptr || *block == nullptr) return kSDMNullArgument;
  if (g_blocks.erase(*block) != 1) Log("Free of a block not ours");
  std::free(*block);
  *block = nullptr;
  return 0;
}

// The allocator the plug-in uses for two-way results; its blocks join the set, which is how
// ExerciseCallbacks tells them apart.
__attribute__((visibility("default"))) int SDMAllocMemory(void* handle, void** block, std::size_t bytes) {
  if (handle == nullptr || block == nullptr) return kSDMNullArgument;
  *block = Allocate(bytes);
  return 0;
}

__attribute__((visibility("default"))) int JP1_1EndSession(void* session) {
  Log("EndSession " + std::to_string(static_cast<Session*>(session)->id));
  delete static_cast<Session*>(session);
  return 0;
}

__attribute__((visibility("default"))) int JP1_1DllEnd() {
  Log("DllEnd");
  return 0;
}

}  // extern "C"
