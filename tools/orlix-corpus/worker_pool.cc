#include "worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>

// Present only when the program is linked with a sanitizer runtime.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace orlix::corpus {
namespace {

using Clock = std::chrono::steady_clock;

// A task is a file index; the top bit asks for a leak check right after it.
// kCheckOnly names no file: the worker only checks for leaks.
constexpr uint32_t kCheckNow = 0x80000000u;
constexpr uint32_t kIndexMask = 0x7fffffffu;
constexpr uint32_t kCheckOnly = kIndexMask;

// What a worker sends back after each task.
enum : uint8_t { kMsgValid = 0, kMsgInvalid = 1, kMsgMisreport = 2 };
struct MessageHeader {
  uint32_t index;   // the task's index (kCheckOnly for a bare check)
  uint8_t outcome;  // kMsgValid, kMsgInvalid or kMsgMisreport
  uint8_t checked;  // a leak check ran after this task
  uint8_t leaked;   // ... and found a leak
  uint64_t micros;  // parse time
  uint32_t report_size;
} __attribute__((packed));

// Keep at most this much of a worker's stderr per file.
constexpr std::size_t kStderrLimit = 64 * 1024;
// Current-task markers.
constexpr long kIdle = -1;
constexpr long kCheckingOnly = -2;

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// True with the whole value, false at end of input.
bool ReadAll(int fd, void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

[[noreturn]] void WorkerMain(int task_fd, int result_fd, const std::vector<std::string>& paths,
                             const PoolOptions& options) {
  bool can_check = options.leak_check && __lsan_do_recoverable_leak_check != nullptr;
  int since_check = 0;
  uint32_t task;
  while (ReadAll(task_fd, &task, sizeof task)) {
    uint32_t index = task & kIndexMask;
    ParseOutcome outcome;
    double seconds = 0;
    if (index != kCheckOnly) {
      auto start = Clock::now();
      outcome = Parse(options.engine, paths[index]);
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      ++since_check;
    }
    bool check = can_check && ((task & kCheckNow) || since_check >= options.leak_check_every);
    bool leaked = check && __lsan_do_recoverable_leak_check() != 0;
    if (check) since_check = 0;
    // A leak report went to stderr; it must be in the pipe before the
    // message that tells the parent the task is done.
    std::fflush(stdout);
    std::fflush(stderr);
    MessageHeader header{index,
                         static_cast<uint8_t>(outcome.valid ? kMsgValid : kMsgInvalid),
                         static_cast<uint8_t>(check || !can_check),
                         static_cast<uint8_t>(leaked),
                         static_cast<uint64_t>(seconds * 1e6),
                         static_cast<uint32_t>(outcome.report.size())};
    if (!outcome.misreport.empty()) {
      header.outcome = kMsgMisreport;
      outcome.report += "misreport: " + outcome.misreport + "\n";
      header.report_size = static_cast<uint32_t>(outcome.report.size());
    }
    if (!WriteAll(result_fd, &header, sizeof header) ||
        !WriteAll(result_fd, outcome.report.data(), outcome.report.size())) {
      ::_exit(1);
    }
    // A process that leaked would report the same leak again at every
    // later check: the parent starts a fresh one.
    if (leaked) ::_exit(0);
  }
  // The parent had every file checked before closing the pipe; skip the
  // sanitizer's exit-time check, which would only repeat it.
  ::_exit(0);
}

std::string DescribeStatus(int status) {
  char text[96];
  if (WIFSIGNALED(status)) {
    const char* name = sigabbrev_np(WTERMSIG(status));
    std::snprintf(text, sizeof text, "killed by signal %d (SIG%s)", WTERMSIG(status),
                  name ? name : "?");
  } else if (WIFEXITED(status)) {
    std::snprintf(text, sizeof text, "exited with status %d", WEXITSTATUS(status));
  } else {
    std::snprintf(text, sizeof text, "ended with wait status %d", status);
  }
  return text;
}

struct Worker {
  pid_t pid = -1;
  int task_fd = -1;    // parent writes tasks
  int result_fd = -1;  // parent reads messages
  int err_fd = -1;     // parent reads the worker's stdout and stderr
  long current = kIdle;
  bool current_checks = false;  // the current task asked for a check
  Clock::time_point deadline;
  std::string in;   // message bytes not yet complete
  std::string err;  // stderr of the current task
  // Files that parsed cleanly since the last leak check; their results
  // stand once a check passes.
  std::vector<long> unchecked;
};

class Pool {
 public:
  Pool(const std::vector<std::string>& paths, const PoolOptions& options)
      : paths_(paths),
        options_(options),
        results_(paths.size()),
        workers_(static_cast<std::size_t>(std::max(1, options.jobs))) {
    for (std::size_t i = 0; i < paths.size(); ++i) queue_.push_back(static_cast<uint32_t>(i));
  }

  std::vector<FileResult> Run();

 private:
  bool Spawn(Worker& w);
  void Send(Worker& w, uint32_t task);
  void ReadStderr(Worker& w, bool until_eof);
  void ReadResults(Worker& w);
  void Finish(Worker& w, const MessageHeader& header, std::string report);
  // The worker is gone (or must go): reap it and judge its current task.
  void Bury(Worker& w, bool timed_out);
  // Files whose leak check will not happen are parsed again, checked one by one.
  void Recheck(Worker& w);
  void Close(Worker& w);
  void Record(long index, FileResult result);
  void Progress();

  const std::vector<std::string>& paths_;
  const PoolOptions& options_;
  std::vector<FileResult> results_;
  std::vector<Worker> workers_;
  std::deque<uint32_t> queue_;
  std::size_t done_ = 0;
  std::size_t failed_ = 0;
  Clock::time_point started_ = Clock::now();
  Clock::time_point last_progress_ = Clock::now();
};

bool Pool::Spawn(Worker& w) {
  int task[2], result[2], err[2];
  if (::pipe(task) != 0) return false;
  if (::pipe(result) != 0) {
    ::close(task[0]), ::close(task[1]);
    return false;
  }
  if (::pipe(err) != 0) {
    ::close(task[0]), ::close(task[1]), ::close(result[0]), ::close(result[1]);
    return false;
  }
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) {
    for (int fd : {task[0], task[1], result[0], result[1], err[0], err[1]}) ::close(fd);
    return false;
  }
  if (pid == 0) {
    // Hold no end of another worker's pipes: a worker's death must show
    // as end of file to the parent.
    for (Worker& other : workers_) {
      for (int fd : {other.task_fd, other.result_fd, other.err_fd}) {
        if (fd >= 0) ::close(fd);
      }
    }
    ::close(task[1]), ::close(result[0]), ::close(err[0]);
    ::dup2(err[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(err[1]);
    WorkerMain(task[0], result[1], paths_, options_);
  }
  ::close(task[0]), ::close(result[1]), ::close(err[1]);
  ::fcntl(err[0], F_SETFL, O_NONBLOCK);
  ::fcntl(result[0], F_SETFL, O_NONBLOCK);
  w = Worker{};
  w.pid = pid;
  w.task_fd = task[1];
  w.result_fd = result[0];
  w.err_fd = err[0];
  return true;
}

void Pool::Send(Worker& w, uint32_t task) {
  uint32_t index = task & kIndexMask;
  w.current = index == kCheckOnly ? kCheckingOnly : static_cast<long>(index);
  w.current_checks = (task & kCheckNow) != 0;
  w.err.clear();
  w.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(options_.timeout_seconds));
  if (!WriteAll(w.task_fd, &task, sizeof task)) {
    // The worker was gone before it got the task: the task goes back.
    queue_.push_front(task);
    w.current = kIdle;
    Bury(w, false);
  }
}

void Pool::ReadStderr(Worker& w, bool until_eof) {
  if (w.err_fd < 0) return;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(w.err_fd, buffer, sizeof buffer);
    if (n > 0) {
      std::size_t room = kStderrLimit - std::min(kStderrLimit, w.err.size());
      w.err.append(buffer, std::min(room, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && until_eof) {
      // The worker has ended or is being reaped; what it wrote last may
      // still be on its way. Give it a moment, not forever.
      pollfd p{w.err_fd, POLLIN, 0};
      if (::poll(&p, 1, 5000) > 0) continue;
    }
    return;
  }
}

void Pool::ReadResults(Worker& w) {
  char buffer[65536];
  bool ended = false;
  for (;;) {
    ssize_t n = ::read(w.result_fd, buffer, sizeof buffer);
    if (n > 0) {
      w.in.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // End of file: the worker is gone (complete messages may precede it).
    ended = n == 0;
    break;
  }
  while (w.pid > 0 && w.in.size() >= sizeof(MessageHeader)) {
    MessageHeader header;
    std::memcpy(&header, w.in.data(), sizeof header);
    if (w.in.size() < sizeof header + header.report_size) break;
    std::string report = w.in.substr(sizeof header, header.report_size);
    w.in.erase(0, sizeof header + header.report_size);
    Finish(w, header, std::move(report));
  }
  if (ended) Bury(w, false);
}

void Pool::Finish(Worker& w, const MessageHeader& header, std::string report) {
  // Whatever the worker wrote to stderr for this task is already in the
  // pipe: it was flushed before the message.
  ReadStderr(w, false);
  long expected = w.current;
  bool bare_check = header.index == kCheckOnly;
  if ((bare_check && expected != kCheckingOnly) ||
      (!bare_check && expected != static_cast<long>(header.index))) {
    // Cannot happen with one task in flight; treat the worker as broken.
    w.err = "worker answered for another task\n" + w.err;
    Bury(w, true);
    return;
  }
  if (!bare_check) {
    FileResult result;
    result.seconds = static_cast<double>(header.micros) / 1e6;
    result.report = std::move(report);
    result.verdict = header.outcome == kMsgValid     ? Verdict::kValid
                     : header.outcome == kMsgInvalid ? Verdict::kInvalid
                                                     : Verdict::kMisreport;
    // A file that parsed but made the worker write something is worth a
    // look; it goes into the report without failing the file.
    if (!header.leaked) result.detail = w.err;
    if (result.verdict == Verdict::kMisreport) result.detail = result.report + w.err;
    results_[static_cast<std::size_t>(header.index)] = std::move(result);
    w.unchecked.push_back(static_cast<long>(header.index));
  }
  w.current = kIdle;
  if (header.leaked) {
    if (w.unchecked.size() == 1 && w.current_checks) {
      // Checked on its own: this file leaked.
      long index = w.unchecked.front();
      w.unchecked.clear();
      FileResult& result = results_[static_cast<std::size_t>(index)];
      result.verdict = Verdict::kLeak;
      result.detail = w.err;
      Record(index, std::move(result));
    }
    // Otherwise one of the files since the last check leaked: find it.
    Bury(w, false);
    return;
  }
  w.err.clear();
  if (header.checked) {
    for (long index : w.unchecked)
      Record(index, std::move(results_[static_cast<std::size_t>(index)]));
    w.unchecked.clear();
  }
}

void Pool::Recheck(Worker& w) {
  // Back to the front of the queue, each with its own check, in order.
  for (auto it = w.unchecked.rbegin(); it != w.unchecked.rend(); ++it) {
    queue_.push_front(static_cast<uint32_t>(*it) | kCheckNow);
  }
  w.unchecked.clear();
}

void Pool::Bury(Worker& w, bool timed_out) {
  if (w.pid <= 0) return;
  if (timed_out) ::kill(w.pid, SIGKILL);
  ::close(w.task_fd);
  w.task_fd = -1;
  ReadStderr(w, true);
  int status = 0;
  while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
  }
  w.pid = -1;
  if (w.current >= 0) {
    FileResult result;
    std::string how = DescribeStatus(status);
    if (timed_out) {
      result.verdict = Verdict::kHang;
      result.seconds = options_.timeout_seconds;
      char limit[32];
      std::snprintf(limit, sizeof limit, "%g", options_.timeout_seconds);
      result.detail = std::string("no answer within ") + limit + " s; worker " + how + "\n" + w.err;
    } else {
      // A fatal signal that the sanitizer caught and reported with its stack
      // is still a crash.
      if (w.err.find("LeakSanitizer") != std::string::npos) {
        result.verdict = Verdict::kLeak;
      } else if (w.err.find("Sanitizer:DEADLYSIGNAL") != std::string::npos) {
        result.verdict = Verdict::kCrash;
      } else if (w.err.find("Sanitizer") != std::string::npos ||
                 w.err.find("runtime error:") != std::string::npos) {
        result.verdict = Verdict::kSanitizer;
      } else {
        result.verdict = Verdict::kCrash;
      }
      result.detail = "worker " + how + "\n" + w.err;
    }
    Record(w.current, std::move(result));
  }
  // A bare check that hung or died, or a file that failed, leaves the files
  // before it unchecked.
  Recheck(w);
  w.current = kIdle;
  Close(w);
}

void Pool::Close(Worker& w) {
  for (int* fd : {&w.task_fd, &w.result_fd, &w.err_fd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  w.in.clear();
  w.err.clear();
}

void Pool::Record(long index, FileResult result) {
  if (!Passed(result.verdict)) {
    ++failed_;
    std::fprintf(stderr, "corpus: %s: %s\n", VerdictName(result.verdict),
                 paths_[static_cast<std::size_t>(index)].c_str());
  }
  results_[static_cast<std::size_t>(index)] = std::move(result);
  ++done_;
  Progress();
}

void Pool::Progress() {
  if (options_.progress_seconds <= 0) return;
  auto now = Clock::now();
  if (now - last_progress_ < std::chrono::duration<double>(options_.progress_seconds)) return;
  last_progress_ = now;
  std::fprintf(stderr, "corpus: %zu/%zu files, %zu failed, %.0f s\n", done_, paths_.size(), failed_,
               std::chrono::duration<double>(now - started_).count());
}

std::vector<FileResult> Pool::Run() {
  // A worker that died leaves its task pipe without a reader; writing to it
  // must fail with EPIPE, not end the parent.
  ::signal(SIGPIPE, SIG_IGN);
  while (done_ < paths_.size()) {
    bool any_running = false;
    for (Worker& w : workers_) {
      if (w.current == kIdle) {
        if (!queue_.empty()) {
          if (w.pid <= 0 && !Spawn(w)) {
            std::perror("corpus: cannot start a worker");
            continue;
          }
          uint32_t task = queue_.front();
          queue_.pop_front();
          Send(w, task);
        } else if (w.pid > 0 && !w.unchecked.empty()) {
          Send(w, kCheckOnly | kCheckNow);  // nothing left to parse: settle what it holds
        }
      }
      any_running = any_running || (w.pid > 0 && w.current != kIdle);
    }
    if (!any_running) {
      if (queue_.empty()) break;  // cannot happen: every file has a verdict
      ::sleep(1);                 // could not fork; try again
      continue;
    }

    std::vector<pollfd> fds;
    std::vector<Worker*> owners;
    auto now = Clock::now();
    auto wake = now + std::chrono::seconds(1);
    for (Worker& w : workers_) {
      if (w.pid <= 0) continue;
      fds.push_back({w.result_fd, POLLIN, 0});
      owners.push_back(&w);
      fds.push_back({w.err_fd, POLLIN, 0});
      owners.push_back(&w);
      if (w.current != kIdle) wake = std::min(wake, w.deadline);
    }
    int timeout_ms = static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1));
    int ready = ::poll(fds.data(), fds.size(), timeout_ms);
    if (ready < 0 && errno != EINTR) {
      std::perror("corpus: poll");
      break;
    }
    for (std::size_t i = 0; ready > 0 && i < fds.size(); ++i) {
      Worker& w = *owners[i];
      if (w.pid <= 0 || fds[i].revents == 0) continue;
      if (fds[i].fd == w.err_fd) {
        ReadStderr(w, false);
      } else {
        ReadResults(w);
      }
    }
    now = Clock::now();
    for (Worker& w : workers_) {
      if (w.pid > 0 && w.current != kIdle && now >= w.deadline) Bury(w, true);
    }
  }
  for (Worker& w : workers_) {
    if (w.pid > 0) Bury(w, false);
  }
  return std::move(results_);
}

}  // namespace

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kValid:
      return "valid";
    case Verdict::kInvalid:
      return "invalid";
    case Verdict::kCrash:
      return "crash";
    case Verdict::kSanitizer:
      return "sanitizer";
    case Verdict::kLeak:
      return "leak";
    case Verdict::kHang:
      return "hang";
    case Verdict::kMisreport:
      return "misreport";
  }
  return "unknown";
}

bool LeakCheckAvailable() { return __lsan_do_recoverable_leak_check != nullptr; }

std::vector<FileResult> ParseAll(const std::vector<std::string>& paths,
                                 const PoolOptions& options) {
  Pool pool(paths, options);
  return pool.Run();
}

}  // namespace orlix::corpus
