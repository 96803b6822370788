// Telling the user that something they chose was not kept or not done: one
// process-wide channel. Command-line tools leave the default (a line on
// standard error); windowed hosts install a handler that shows an alert.
// Every notice is also logged. Never pass a password, PIN or key.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {

using UserNoticeHandler = std::function<void(std::string_view text)>;

// Installs `handler` (empty restores the standard-error default) and
// answers the one installed before.
UserNoticeHandler SetUserNoticeHandler(UserNoticeHandler handler);

// Logs `text` as a warning and hands it to the handler.
void NoticeUser(std::string_view text);

// RAII: installs a handler for the lifetime of the object.
class ScopedUserNoticeHandler {
 public:
  explicit ScopedUserNoticeHandler(UserNoticeHandler handler) : previous_(SetUserNoticeHandler(std::move(handler))) {}
  ~ScopedUserNoticeHandler() { SetUserNoticeHandler(std::move(previous_)); }
  ScopedUserNoticeHandler(const ScopedUserNoticeHandler&) = delete;
  ScopedUserNoticeHandler& operator=(const ScopedUserNoticeHandler&) = delete;

 private:
  UserNoticeHandler previous_;
};

// RAII for tests: keeps every notice instead of showing it.
class ScopedUserNoticeCapture {
 public:
  ScopedUserNoticeCapture() : installed_([this](std::string_view text) { notices_.emplace_back(text); }) {}
  const std::vector<std::string>& notices() const { return notices_; }
  bool Contains(std::string_view fragment) const {
    for (const std::string& n : notices_)
      if (n.find(fragment) != std::string::npos) return true;
    return false;
  }

 private:
  std::vector<std::string> notices_;
  ScopedUserNoticeHandler installed_;
};

}  // namespace orlix
