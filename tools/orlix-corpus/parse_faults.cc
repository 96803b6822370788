// The stand-in engine: each fault the corpus run must catch, on request.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "parse_engine.h"

namespace orlix::corpus {
namespace {

// Allocates and forgets; out of line so no copy of the pointer stays live.
__attribute__((noinline)) void Leak() {
  void* volatile block = std::malloc(4096);
  (void)block;
}

// Reads one byte past a heap block. The read is the point: the compiler's
// warning about it is silenced here only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wuninitialized"
__attribute__((noinline)) int ReadPastEnd(int extra) {
  char* block = static_cast<char*>(std::malloc(16));
  volatile char* p = block;
  int value = p[16 + extra];
  std::free(block);
  return value;
}
#pragma GCC diagnostic pop

}  // namespace

ParseOutcome ParseWithFaults(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto asks = [&](const char* fault) { return text.find(fault) != std::string::npos; };
  ParseOutcome outcome{true, "valid\n", ""};
  if (asks("fault: crash")) ::raise(SIGSEGV);
  if (asks("fault: leak")) Leak();
  if (asks("fault: overflow")) outcome.valid = ReadPastEnd(static_cast<int>(text.size() % 2)) != 1;
  if (asks("fault: hang")) {
    for (;;) ::pause();
  }
  if (asks("fault: stderr")) std::fputs("a line on stderr\n", stderr);
  if (asks("fault: invalid")) outcome = {false, "invalid\n", ""};
  if (asks("fault: misreport")) outcome.misreport = "asked to misreport";
  return outcome;
}

}  // namespace orlix::corpus
