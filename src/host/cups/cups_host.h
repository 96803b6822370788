// The host backed by the real print system: the printer is a CUPS
// destination reached through libcups (CUPS_SERVER and the client
// configuration choose the server), command jobs are real jobs, and the
// print settings persist per user and queue.
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/memory_host.h"
#include "host/page_format.h"
#include "host/print_session.h"
#include "host/print_settings.h"
#include "host/printer.h"
#include "util/private_folder.h"

namespace orlix {

// A CUPS queue. Every query asks the server afresh, but for the device URI
// and the make and model: one request answers both, kept for a short while
// (a panel asks for each once while it is made).
class CupsPrinter : public Printer {
 public:
  explicit CupsPrinter(std::string name);
  ~CupsPrinter() override;  // removes the PPD link or copy it fetched
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  std::string Name() const override { return name_; }
  std::optional<std::string> DeviceURI() const override;
  std::optional<std::string> MakeAndModel() const override;
  // A local link to (or copy of) the queue's PPD, fetched with cupsGetPPD3
  // and refreshed when the server's copy changed.
  std::optional<std::string> PPDPath() const override;
  // Fetches the queue's PPD afresh in place of the copy PPDPath fetched;
  // whether the two differ (a copy taken while the scheduler rewrote the
  // PPD can be cut short). False when the fetch fails.
  bool RefetchPPD();
  int State() const override;
  std::string StateMessage() const override;
  std::vector<Paper> PaperList() const override;
  // A command job: created with the title, one document of type
  // application/vnd.cups-command holding the text (a single NUL byte for an
  // empty text); cancelled when a step fails.
  int SendCommand(std::string_view text, std::string_view job_title) override;
  // Asks about that one job (this user's), polling 2 ms apart at first, backing off to 500 ms;
  // a job waiting on a stopped queue fails within about a second, naming the
  // queue's reason.
  std::string WaitForCommand(std::string_view job_title, std::chrono::milliseconds limit,
                             std::string_view done_message) override;

  // The id of the last job SendCommand created (0 for none).
  int LastJobId() const { return last_job_id_; }
  // Whether the server knows the queue.
  bool Exists() const;

 private:
  std::optional<std::string> TextAttribute(const char* name) const;
  // The device URI and the make and model, asked for together.
  struct Description {
    std::optional<std::string> device_uri;
    std::optional<std::string> make_and_model;
  };
  const Description& Describe() const;

  std::string name_;
  mutable std::optional<Description> description_;
  mutable std::chrono::steady_clock::time_point described_at_{};
  mutable std::string ppd_path_;
  mutable time_t ppd_time_ = 0;
  int last_job_id_ = 0;
};

// Print settings kept in memory and saved as an XML property list in
// $XDG_CONFIG_HOME/orlixpde/<queue>.plist (~/.config when unset), mode 0600,
// replaced atomically.
class PersistentPrintSettings : public PrintSettings {
 public:
  // Loads the stored settings of `queue` (none when the file is missing or
  // unreadable). An empty `path` keeps them in memory only.
  explicit PersistentPrintSettings(std::string path);

  std::optional<PlistValue> GetValue(std::string_view key) const override { return memory_.GetValue(key); }
  int SetValue(std::string_view key, PlistValue value) override;
  int RemoveValue(std::string_view key) override;
  std::optional<PlistDictionary> CopyAsDictionary() const override { return memory_.CopyAsDictionary(); }
  int Copies() const override { return memory_.Copies(); }
  void SetCopies(int copies) { memory_.SetCopies(copies); }

  // Writes the settings when they changed; false when that failed (the user
  // is told why through NoticeUser, once per cause).
  // Values that belong to one job only (the ticket file) are not stored.
  bool Save();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  MemoryPrintSettings memory_;
  bool dirty_ = false;
  std::string reported_error_;
};

// The settings file of `queue` for the current user; empty when the queue
// name cannot be a file name or no configuration folder is known.
std::string PrintSettingsPath(std::string_view queue);

// While it lives, command-job waits (the stores that write through the queue)
// wait on the print system (WaitForCommandJobEnd, which also tells a command
// the queue refused), and their answers are read from the PPD the wait found;
// the panel's wait for server data also asks the print system for the answer
// published in the queue's PPD (a desktop that does not see the print
// server's folders gets it only there).
class CupsHost : public Host {
 public:
  explicit CupsHost(std::string queue);
  ~CupsHost() override;  // saves the print settings, restores the default waits
  CupsHost(const CupsHost&) = delete;
  CupsHost& operator=(const CupsHost&) = delete;

  PrintSession* GetPrintSession() override { return &session_; }
  PrintSettings* GetPrintSettings() override { return &settings_; }
  PageFormat* GetPageFormat() override { return &page_format_; }
  Printer* GetPrinter() override { return session_.CurrentPrinter(); }
  HostApplicationIdentity ApplicationIdentity() const override { return identity_; }
  int SystemMinorRelease() const override { return kNewestSystemMinorRelease; }
  // The private folder handed with SetTemporaryFolder, else one of this
  // host's own made on first use (mkdtemp under $XDG_RUNTIME_DIR, $TMPDIR or
  // /tmp, mode 0700) and removed with the host; empty when none can be made.
  std::string TemporaryFolder() const override;
  // Uses `folder` (the caller's private folder, ending with "/"; the caller
  // keeps and removes it) instead of a folder of the host's own.
  void SetTemporaryFolder(std::string folder) { handed_folder_ = std::move(folder); }
  // The ticket folder the queue's command processor writes tickets into.
  std::string CacheFolder() const override;

  CupsPrinter& printer() { return printer_; }
  PersistentPrintSettings& settings() { return settings_; }
  MemoryPageFormat& page_format() { return page_format_; }
  void SetApplicationIdentity(HostApplicationIdentity identity) { identity_ = std::move(identity); }

 private:
  CupsPrinter printer_;
  MemoryPrintSession session_;
  PersistentPrintSettings settings_;
  MemoryPageFormat page_format_;
  HostApplicationIdentity identity_;
  std::string handed_folder_;
  mutable OwnedPrivateFolder own_folder_;
};

// Calls `open` again while it fails and the queue's PPD, fetched afresh,
// differs from the copy it read: the scheduler rewrites a PPD in place when
// any user's command job answers, and a copy fetched meanwhile is cut short.
// A PPD that comes back the same is what the queue has. Hosts other than
// CUPS get one call.
bool RetryWhilePPDChanges(Printer* printer, const std::function<bool()>& open);

}  // namespace orlix
