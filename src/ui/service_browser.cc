/*
 * Keeps found_ keyed by name: Add overwrites a same-named entry in place or else appends, and
 * Remove erases every entry with that name.
 */
#include "ui/service_browser.h"

namespace orlix::ui {

void ServiceBrowser::Add(const BrowsedPrinter& printer) {
  for (BrowsedPrinter& p : found_) {
    if (p.name == printer.name) {
      p = printer;
      return;
    }
  }
  found_.push_back(printer);
}

void ServiceBrowser::Remove(const std::string& name) {
  std::erase_if(found_, [&](const BrowsedPrinter& p) { return p.name == name; });
}

}  // namespace orlix::ui
