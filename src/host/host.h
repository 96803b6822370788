// The host print dialog as the panel sees it: the objects of the current
// dialog, who is printing, the system release and the folders to use.
//
// The panel reaches its host only through these interfaces. MemoryHost is
// the embedded default; a host backed by the real print system plugs in
// through SetCurrentHost.
#pragma once

#include <string>

namespace orlix {

class PageFormat;
class PrintSession;
class PrintSettings;
class Printer;

// The application that opened the print dialog.
struct HostApplicationIdentity {
  std::string bundle_identifier;  // "com.example.TextEditor"; empty when unknown
  std::string short_version;      // "5.2.1"; empty when unknown
  std::string process_name;       // "TextEditor"
};

// The system minor release a host reports unless told otherwise: new enough
// that the newest branch of every release-dependent step applies.
inline constexpr int kNewestSystemMinorRelease = 15;

class Host {
 public:
  virtual ~Host() = default;

  // The objects of the current dialog; null when the host has none.
  virtual PrintSession* GetPrintSession() = 0;
  virtual PrintSettings* GetPrintSettings() = 0;
  virtual PageFormat* GetPageFormat() = 0;
  // The printer of the dialog (the session's current printer); null for none.
  virtual Printer* GetPrinter() = 0;

  virtual HostApplicationIdentity ApplicationIdentity() const = 0;

  // The system's minor release number in the 10.x numbering; the
  // release-dependent steps compare it with 6, 7 and 9.
  virtual int SystemMinorRelease() const = 0;

  // Folder for private temporary files (ends with "/").
  virtual std::string TemporaryFolder() const = 0;
  // Folder that the queue's filter reads job-ticket files from (ends with "/").
  virtual std::string CacheFolder() const = 0;
};

// The installed host, or the embedded MemoryHost when none is installed.
Host& CurrentHost();

// Installs `host` (not owned; null restores the embedded default) and
// returns the one installed before, null for the default.
Host* SetCurrentHost(Host* host);

// RAII: installs a host for the lifetime of the object.
class ScopedCurrentHost {
 public:
  explicit ScopedCurrentHost(Host& host) : previous_(SetCurrentHost(&host)) {}
  ~ScopedCurrentHost() { SetCurrentHost(previous_); }
  ScopedCurrentHost(const ScopedCurrentHost&) = delete;
  ScopedCurrentHost& operator=(const ScopedCurrentHost&) = delete;

 private:
  Host* previous_;
};

// Joins a folder and a file name with exactly one "/" between them.
std::string JoinFolder(const std::string& folder, const std::string& name);

}  // namespace orlix
