/*
 * Logs each notice as a warning, then passes it to the one process-wide handler, or to standard
 * error when none is set.
 */
#include "util/user_notice.h"

#include <cstdio>
#include <string>

#include "util/log.h"

namespace orlix {

namespace {
UserNoticeHandler& Handler() {
  static UserNoticeHandler handler;
  return handler;
}
}  // namespace

UserNoticeHandler SetUserNoticeHandler(UserNoticeHandler handler) {
  UserNoticeHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

void NoticeUser(std::string_view text) {
  LogLine(LogLevel::kWarning, text);
  if (Handler()) {
    Handler()(text);
    return;
  }
  // %.*s prints exactly the view's bytes; no terminator is needed.
  std::fprintf(stderr, "orlixpde: %.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace orlix
