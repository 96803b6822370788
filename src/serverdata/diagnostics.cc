// Destination switch and encoding helper for the server-data diagnostics.
#include "serverdata/diagnostics.h"

#include <cstdio>

namespace orlix {
namespace {

// Null: standard error. Otherwise the capture buffer of a test.
std::string* g_capture = nullptr;

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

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

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) AppendUtf8(out, static_cast<char32_t>(c));
  return out;
}

}  // namespace orlix
