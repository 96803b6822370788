// The recording fake JP module's test controls (exported with C linkage
// next to the module's entry points).
#pragma once

extern "C" {

struct FakeJPScript {
  int beginStatus;       // JP1_1BeginSession's answer
  int readyAfterPolls;   // JP1_1IsServerReady answers true from this poll on; -1 never
  int result;            // JP1_1OpenUI's result
  const char* settings;  // "key=value\n" lines JP1_1GetJobKeyValues returns
  const char* watermarks;  // "id=name\n" lines JP1_1GetWatermarks returns
};

typedef void (*FakeJPConfigureFn)(const FakeJPScript* script);
// Everything the module saw, one event a line.
typedef const char* (*FakeJPLogFn)();
// Blocks the module allocated and the plug-in has not freed yet.
typedef int (*FakeJPOutstandingFn)();
}
