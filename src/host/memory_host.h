// A host kept entirely in memory: the embedded default host of the command
// line tool and of the tests. It records every command job sent to its
// printer, in order.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "host/host_status.h"
#include "host/page_format.h"
#include "host/print_session.h"
#include "host/print_settings.h"
#include "host/printer.h"

namespace orlix {

class MemoryPrintSettings : public PrintSettings {
 public:
  std::optional<PlistValue> GetValue(std::string_view key) const override;
  int SetValue(std::string_view key, PlistValue value) override;
  int RemoveValue(std::string_view key) override;
  std::optional<PlistDictionary> CopyAsDictionary() const override;
  int Copies() const override { return copies_; }

  void SetCopies(int copies) { copies_ = copies < 1 ? 1 : copies; }
  void Clear() { values_ = PlistDictionary(); }

  // The settings as an XML property list (a dictionary).
  std::string ToXml() const;
  // Replaces the settings by the dictionary of an XML property list; answers
  // false and keeps the settings when the text is not a dictionary.
  bool LoadXml(std::string_view xml);

 private:
  PlistDictionary values_;
  int copies_ = 1;
};

class MemoryPageFormat : public PageFormat {
 public:
  int Orientation() const override { return orientation_; }
  Paper GetPaper() const override { return paper_; }

  // Orientations outside 1..4 are refused (answers false).
  bool SetOrientation(int orientation);
  void SetPaper(Paper paper) { paper_ = std::move(paper); }

 private:
  int orientation_ = kOrientationPortrait;
  Paper paper_{"A4", "A4", 595, 842, false};
};

// A command job as the memory printer received it.
struct SentCommand {
  std::string job_title;
  std::string text;

  bool operator==(const SentCommand&) const = default;
};

class MemoryPrinter : public Printer {
 public:
  std::string Name() const override { return name_; }
  std::optional<std::string> DeviceURI() const override { return device_uri_; }
  std::optional<std::string> MakeAndModel() const override { return make_and_model_; }
  std::optional<std::string> PPDPath() const override { return ppd_path_; }
  int State() const override { return state_; }
  std::string StateMessage() const override { return state_message_; }
  std::vector<Paper> PaperList() const override { return papers_; }
  // Records the command and answers the configured status (kHostOk unless
  // SetSendStatus chose another); a failed send is recorded too. A sent
  // command then goes to the command handler, when one is set.
  int SendCommand(std::string_view text, std::string_view job_title) override;
  // Answers the error SetCommandWaitError chose (empty: carried out).
  std::string WaitForCommand(std::string_view, std::chrono::milliseconds, std::string_view) override {
    return wait_error_;
  }

  // Stands in for the queue's command processor: called with every command
  // that was sent successfully, before SendCommand returns.
  using CommandHandler = std::function<void(const SentCommand&)>;
  void SetCommandHandler(CommandHandler handler) { handler_ = std::move(handler); }

  void SetName(std::string name) { name_ = std::move(name); }
  void SetDeviceURI(std::optional<std::string> uri) { device_uri_ = std::move(uri); }
  void SetMakeAndModel(std::optional<std::string> text) { make_and_model_ = std::move(text); }
  void SetPPDPath(std::optional<std::string> path) { ppd_path_ = std::move(path); }
  void SetState(int state, std::string message = {}) {
    state_ = state;
    state_message_ = std::move(message);
  }
  void SetPaperList(std::vector<Paper> papers) { papers_ = std::move(papers); }
  void SetSendStatus(int status) { send_status_ = status; }
  void SetCommandWaitError(std::string error) { wait_error_ = std::move(error); }

  // Every command sent, oldest first.
  const std::vector<SentCommand>& Commands() const { return commands_; }
  void ClearCommands() { commands_.clear(); }

 private:
  std::string name_ = "Orlix";
  std::optional<std::string> device_uri_;
  std::optional<std::string> make_and_model_;
  std::optional<std::string> ppd_path_;
  int state_ = kPrinterIdle;
  std::string state_message_;
  std::vector<Paper> papers_;
  int send_status_ = kHostOk;
  std::string wait_error_;
  std::vector<SentCommand> commands_;
  CommandHandler handler_;
};

class MemoryPrintSession : public PrintSession {
 public:
  explicit MemoryPrintSession(Printer* printer) : printer_(printer) {}
  Printer* CurrentPrinter() override { return printer_; }
  // Null leaves the session without a printer.
  void SetCurrentPrinter(Printer* printer) { printer_ = printer; }

 private:
  Printer* printer_;  // not owned
};

inline constexpr const char kDefaultCacheFolder[] = "/var/cache/orlixpde/";

class MemoryHost : public Host {
 public:
  MemoryHost();
  MemoryHost(const MemoryHost&) = delete;
  MemoryHost& operator=(const MemoryHost&) = delete;

  PrintSession* GetPrintSession() override { return &session_; }
  PrintSettings* GetPrintSettings() override { return &settings_; }
  PageFormat* GetPageFormat() override { return &page_format_; }
  Printer* GetPrinter() override { return session_.CurrentPrinter(); }
  HostApplicationIdentity ApplicationIdentity() const override { return identity_; }
  int SystemMinorRelease() const override { return minor_release_; }
  // The folder set with SetTemporaryFolder, else the process's private
  // folder (ProcessPrivateFolder).
  std::string TemporaryFolder() const override;
  std::string CacheFolder() const override { return cache_folder_; }

  // Concrete views for setting the host up and reading back what the panel did.
  MemoryPrintSettings& settings() { return settings_; }
  MemoryPageFormat& page_format() { return page_format_; }
  MemoryPrinter& printer() { return printer_; }
  MemoryPrintSession& session() { return session_; }

  void SetApplicationIdentity(HostApplicationIdentity identity) { identity_ = std::move(identity); }
  void SetSystemMinorRelease(int minor) { minor_release_ = minor; }
  void SetTemporaryFolder(std::string folder) { temporary_folder_ = std::move(folder); }
  void SetCacheFolder(std::string folder) { cache_folder_ = std::move(folder); }

  // The commands sent to the host's printer, oldest first.
  const std::vector<SentCommand>& SentCommands() const { return printer_.Commands(); }

 private:
  MemoryPrintSettings settings_;
  MemoryPageFormat page_format_;
  MemoryPrinter printer_;
  MemoryPrintSession session_;
  HostApplicationIdentity identity_;
  int minor_release_ = kNewestSystemMinorRelease;
  std::string temporary_folder_;
  std::string cache_folder_ = kDefaultCacheFolder;
};

}  // namespace orlix
