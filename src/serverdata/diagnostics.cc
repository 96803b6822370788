// Destination switch for the server-data diagnostics.
#include "serverdata/diagnostics.h"

#include <cstdio>

namespace orlix {
namespace {

// Null: standard error. Otherwise the capture buffer of a test.
std::string* g_capture = nullptr;

}  // namespace

void WriteDiagnostic(std::string_view text) {
  if (g_capture != nullptr) {
    g_capture->append(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
}

ScopedDiagnosticCapture::ScopedDiagnosticCapture() : previous_(g_capture) { g_capture = &text_; }

ScopedDiagnosticCapture::~ScopedDiagnosticCapture() { g_capture = previous_; }

}  // namespace orlix
