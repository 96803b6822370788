// The identity (bundle identifier) of the application that hosts the print
// dialog. Process-wide; the host layer sets it once it knows the host, and
// until then it is unset. Readers treat "unset" as "no host identity".
#pragma once

#include <optional>
#include <string>

namespace orlix {

void SetHostApplicationIdentifier(std::optional<std::string> identifier);
// The identifier, or nullopt when no host is known.
const std::optional<std::string>& HostApplicationIdentifier();

// RAII for tests: sets the identifier and restores the previous one.
class ScopedHostApplication {
 public:
  explicit ScopedHostApplication(std::optional<std::string> identifier)
      : previous_(HostApplicationIdentifier()) {
    SetHostApplicationIdentifier(std::move(identifier));
  }
  ~ScopedHostApplication() { SetHostApplicationIdentifier(std::move(previous_)); }
  ScopedHostApplication(const ScopedHostApplication&) = delete;
  ScopedHostApplication& operator=(const ScopedHostApplication&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace orlix
