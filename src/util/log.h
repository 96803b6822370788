// Diagnostics: one process-wide sink behind the three log helpers.
//
// The default sink writes to syslog. Tests install a CapturingLogSink to read
// back what was logged. Never pass a password, PIN or key to any of these.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {

enum class LogLevel { kDebug, kInfo, kWarning, kError };

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view line) = 0;
};

// Writes each line to syslog under the identity "orlixpde".
class SyslogSink : public LogSink {
 public:
  void Write(LogLevel level, std::string_view line) override;
};

// Keeps every line in memory, in order; for tests.
class CapturingLogSink : public LogSink {
 public:
  void Write(LogLevel level, std::string_view line) override;
  std::vector<std::string> Lines() const;
  bool Contains(std::string_view fragment) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Installs `sink` as the process-wide sink and returns the previous one.
// Null restores the default syslog sink. The caller keeps ownership and must
// keep the sink alive while it is installed.
LogSink* SetLogSink(LogSink* sink);

// Sends one line to the current sink.
void LogLine(LogLevel level, std::string_view line);

// RAII: installs a capturing sink for the lifetime of the object.
class ScopedLogCapture {
 public:
  ScopedLogCapture() : previous_(SetLogSink(&sink_)) {}
  ~ScopedLogCapture() { SetLogSink(previous_); }
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  CapturingLogSink& sink() { return sink_; }

 private:
  CapturingLogSink sink_;
  LogSink* previous_;
};

}  // namespace orlix

// The three log helpers of the driver's diagnostics:
//   myNSLog(msg)       -> "myNSLog msg '<msg>'", "myNSLog msg [empty]" or "myNSLog msg nil"
//   myNSLogString(s)   -> the same for an owned string (null pointer: nil)
//   myNSLog8(utf8)     -> "myNSLog8 '<utf8>'" or "myNSLog8 nil"
// The original platform paused 2 ms after each line; that pause is dropped.
void myNSLog(const char* msg);
void myNSLogString(const std::string* msg);
void myNSLog8(const char* utf8);
