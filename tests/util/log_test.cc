/*
 * Checks the text the myNSLog helpers emit, through a capture that replaces the log sink for a
 * scope. Null gives nil, "" gives [empty], and other text comes out quoted. myNSLogString and
 * myNSLog8 follow the same pattern, and myNSLog8 uses its own prefix.
 */
#include "util/log.h"

#include <gtest/gtest.h>

namespace {

TEST(LogHelpers, FormatNullEmptyAndText) {
  orlix::ScopedLogCapture capture;
  myNSLog(nullptr);
  myNSLog("");
  myNSLog("tray 3 empty");
  std::string owned = "owned";
  myNSLogString(&owned);
  myNSLogString(nullptr);
  myNSLog8(nullptr);
  myNSLog8("caf\xc3\xa9");
  EXPECT_EQ(capture.sink().Lines(),
            (std::vector<std::string>{"myNSLog msg nil", "myNSLog msg [empty]",
                                      "myNSLog msg 'tray 3 empty'", "myNSLog msg 'owned'",
                                      "myNSLog msg nil", "myNSLog8 nil", "myNSLog8 'caf\xc3\xa9'"}));
}

TEST(LogHelpers, CaptureRestoresPreviousSink) {
  orlix::CapturingLogSink outer;
  // SetLogSink returns the sink it replaced, which is restored at the end so later tests log where
  // they did before.
  orlix::LogSink* before = orlix::SetLogSink(&outer);
  {
    orlix::ScopedLogCapture inner;
    myNSLog("inner");
    EXPECT_TRUE(inner.sink().Contains("inner"));
  }
  // The inner capture has ended, so this line goes to outer, which never saw "inner".
  myNSLog("outer");
  EXPECT_EQ(outer.Lines(), std::vector<std::string>{"myNSLog msg 'outer'"});
  orlix::SetLogSink(before);
}

}  // namespace
