// The host's print session: the dialog's link to the chosen queue.
#pragma once

namespace orlix {

class Printer;

class PrintSession {
 public:
  virtual ~PrintSession() = default;

  // The queue the user chose, or null when there is none.
  virtual Printer* CurrentPrinter() = 0;
};

}  // namespace orlix
