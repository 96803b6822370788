// Process-wide log sink and the three log helpers.
#include "util/log.h"

#include <sys/stat.h>
#include <syslog.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace orlix {
namespace {

SyslogSink& DefaultSink() {
  static SyslogSink sink;
  return sink;
}

// Null selects DefaultSink. The atomic lets SetLogSink and LogLine read and swap the pointer from
// different threads without a data race on it.
std::atomic<LogSink*> g_sink{nullptr};

int SyslogPriority(LogLevel level) {
  switch (level) {
    case LogLevel::kDebug: return LOG_DEBUG;
    case LogLevel::kInfo: return LOG_INFO;
    case LogLevel::kWarning: return LOG_WARNING;
    case LogLevel::kError: return LOG_ERR;
  }
  // Reached only for a value outside the four enumerators.
  return LOG_NOTICE;
}

}  // namespace

// True when a syslog daemon listens. Without one, syslog() tries to connect
// again on every call and drops the line; that costs more than a parse, so
// the answer is kept for a few seconds and the line is dropped here instead.
bool SyslogListening() {
  using Clock = std::chrono::steady_clock;
  // Zero marks the state as never checked, which forces a stat on the first call.
  static std::atomic<Clock::rep> checked_at{0};
  static std::atomic<bool> listening{false};
  const Clock::rep now = Clock::now().time_since_epoch().count();
  // Five seconds expressed in steady_clock ticks; for a nanosecond clock this is 5000000000.
  const Clock::rep recheck = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(5)).count();
  const Clock::rep last = checked_at.load(std::memory_order_relaxed);
  if (last == 0 || now - last > recheck) {
    struct stat info;
    // The daemon counts as listening only when the log path exists and is a socket.
    listening = ::stat(_PATH_LOG, &info) == 0 && S_ISSOCK(info.st_mode);
    checked_at = now;
  }
  return listening;
}

void SyslogSink::Write(LogLevel level, std::string_view line) {
  if (!SyslogListening()) return;
  static std::once_flag opened;
  // openlog runs once per process, on the first line that is actually sent, and tags every line
  // with the identity and the PID.
  std::call_once(opened, [] { openlog("orlixpde", LOG_PID, LOG_USER); });
  // The "%.*s" format keeps the line's bytes from being read as a format, and the line need not be
  // null-terminated.
  syslog(SyslogPriority(level), "%.*s", static_cast<int>(line.size()), line.data());
}

void CapturingLogSink::Write(LogLevel, std::string_view line) {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.emplace_back(line);
}

std::vector<std::string> CapturingLogSink::Lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy taken under the lock, so the caller can read it without holding mutex_.
  return lines_;
}

bool CapturingLogSink::Contains(std::string_view fragment) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) {
    return l.find(fragment) != std::string::npos;
  });
}

void CapturingLogSink::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

LogSink* SetLogSink(LogSink* sink) {
  // Handing back the old pointer lets a caller such as ScopedLogCapture restore it later.
  LogSink* previous = g_sink.exchange(sink);
  return previous;
}

void LogLine(LogLevel level, std::string_view line) {
  // The pointer is loaded once, so the whole line goes to a single sink even if another thread
  // swaps it meanwhile.
  LogSink* sink = g_sink.load();
  (sink ? *sink : DefaultSink()).Write(level, line);
}

}  // namespace orlix

void myNSLog(const char* msg) {
  // Null, empty and ordinary texts each give a distinct line, so an empty message stays visible in
  // the log.
  if (msg == nullptr) {
    orlix::LogLine(orlix::LogLevel::kInfo, "myNSLog msg nil");
  } else if (*msg == '\0') {
    orlix::LogLine(orlix::LogLevel::kInfo, "myNSLog msg [empty]");
  } else {
    orlix::LogLine(orlix::LogLevel::kInfo, std::string("myNSLog msg '") + msg + "'");
  }
}

void myNSLogString(const std::string* msg) {
  // A null owned-string pointer is logged as nil through myNSLog.
  myNSLog(msg ? msg->c_str() : nullptr);
}

void myNSLog8(const char* utf8) {
  if (utf8 == nullptr) {
    orlix::LogLine(orlix::LogLevel::kInfo, "myNSLog8 nil");
  } else {
    orlix::LogLine(orlix::LogLevel::kInfo, std::string("myNSLog8 '") + utf8 + "'");
  }
}
