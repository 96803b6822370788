// A print queue as the host presents it, and the command channel to the
// queue's command processor.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/page_format.h"

namespace orlix {

// Queue states as the host reports them.
enum PrinterState : int {
  kPrinterIdle = 3,
  kPrinterProcessing = 4,
  kPrinterStopped = 5,
};

class Printer {
 public:
  virtual ~Printer() = default;

  // The queue name.
  virtual std::string Name() const = 0;
  // The device URI, or nothing when it cannot be read.
  virtual std::optional<std::string> DeviceURI() const = 0;
  // The printer's make and model, or nothing.
  virtual std::optional<std::string> MakeAndModel() const = 0;
  // The path of the queue's PPD file, or nothing.
  virtual std::optional<std::string> PPDPath() const = 0;
  // A PrinterState value.
  virtual int State() const = 0;
  // The queue's state message ("printer-state-message"); empty for none.
  virtual std::string StateMessage() const = 0;
  // The papers the queue offers.
  virtual std::vector<Paper> PaperList() const = 0;
  // Queues `text` as a command job titled `job_title` for the queue's
  // command processor; a HostStatus.
  virtual int SendCommand(std::string_view text, std::string_view job_title) = 0;
  // Waits until the command job last queued with `job_title` was carried
  // out: empty when it was, else why not (it failed, its queue is stopped,
  // the time ran out; the job is then cancelled). A non-empty
  // `done_message` also counts as carried out when the job's state message
  // starts with it: the command processor says so as soon as it is done,
  // while the job itself still waits for the queue's backend to end. This
  // default suits a host that carries commands out as it queues them.
  virtual std::string WaitForCommand(std::string_view job_title, std::chrono::milliseconds limit,
                                     std::string_view done_message) {
    (void)job_title;
    (void)limit;
    (void)done_message;
    return {};
  }
};

}  // namespace orlix
