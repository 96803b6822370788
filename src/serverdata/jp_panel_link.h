// What the panel lends the JP conversation and its callbacks: its shared
// settings block, its copy of the bidi data file text, the administrator's
// override document and the window title. The panel installs it while it
// lives; without one, mainJP answers 1 and every section is missing.
#pragma once

#include <functional>
#include <optional>
#include <string>

struct SharedMemoryList;

namespace orlix {

struct JPPanelLink {
  SharedMemoryList* block = nullptr;  // not owned
  // The text of the bidi data file as last read (empty when none).
  std::function<std::string()> bidiDataCopy;
  // The administrator's override document (UTF-8), when the panel holds one.
  std::function<std::optional<std::string>()> overrideDocument;
  // The window title (UTF-8); "Printing Preferences" when unset.
  std::string windowTitle;
};

// Installs `link` (not owned; null removes it); returns the previous one.
JPPanelLink* SetJPPanelLink(JPPanelLink* link);
JPPanelLink* CurrentJPPanelLink();

// The panel's shared block, or null.
SharedMemoryList* CurrentSharedMemoryList();
// The panel's bidi data text; empty without a panel.
std::string CurrentBidiDataCopy();

// RAII installation for the lifetime of the object.
class ScopedJPPanelLink {
 public:
  explicit ScopedJPPanelLink(JPPanelLink& link) : previous_(SetJPPanelLink(&link)) {}
  ~ScopedJPPanelLink() { SetJPPanelLink(previous_); }
  ScopedJPPanelLink(const ScopedJPPanelLink&) = delete;
  ScopedJPPanelLink& operator=(const ScopedJPPanelLink&) = delete;

 private:
  JPPanelLink* previous_;
};

}  // namespace orlix
