// Status values of the host calls: 0 is success, anything else means the
// value or service is not available.
#pragma once

namespace orlix {

enum HostStatus : int {
  kHostOk = 0,
  kHostNotAvailable = -1,  // no such value, or the host cannot answer
  kHostFailed = -2,        // the host tried and failed (a command not queued)
  kHostBadArgument = -50,  // a null object or argument
};

}  // namespace orlix
