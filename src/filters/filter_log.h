// The log sink of the queue's filters: each line goes to standard error with
// the prefix CUPS reads as its level, so it lands in the job's log.
#pragma once

#include "util/log.h"

namespace orlix {

class FilterLogSink : public LogSink {
 public:
  void Write(LogLevel level, std::string_view line) override;
};

}  // namespace orlix
