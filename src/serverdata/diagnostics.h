// The fixed diagnostic lines of the server-data code, written to standard error.
//
// They are behaviour the queue's support tooling reads, not user messages.
// Tests swap the destination with ScopedDiagnosticCapture.
#pragma once

#include <string>
#include <string_view>

namespace orlix {

// Writes `text` as it stands (callers end their lines with "\n").
void WriteDiagnostic(std::string_view text);

// RAII: collects everything written through WriteDiagnostic while alive,
// instead of sending it to standard error. Not nestable across threads.
class ScopedDiagnosticCapture {
 public:
  ScopedDiagnosticCapture();
  ~ScopedDiagnosticCapture();
  ScopedDiagnosticCapture(const ScopedDiagnosticCapture&) = delete;
  ScopedDiagnosticCapture& operator=(const ScopedDiagnosticCapture&) = delete;

  const std::string& text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
  std::string* previous_;
};

}  // namespace orlix
