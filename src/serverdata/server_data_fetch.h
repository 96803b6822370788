// The server-data fetch of the queue's command processor: asks the print
// server for its printer attributes over IPP and writes the queue's bidi
// data file (or, when the server cannot be reached, the connection-error
// file). Toolkit-free; every folder is a parameter.
//
// Files (the folders end with "/"):
//   BIDI/QUEUE.bididata                  the sections, as bidi data lines
//   BIDI/QUEUE.open                      present while the file is written
//   CACHE/ConnectionErrorInfoFileQUEUE.txt   why the server was not reached
#pragma once

#include <cups/ipp.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orlix {

inline constexpr std::chrono::milliseconds kServerFetchTimeout{2500};

struct ServerFetchRequest {
  std::string address;      // "host" or "host:port" ("[v6]" or "[v6]:port"); port 631 by default
  std::string queue;        // the queue's name: a plain file name
  std::string bidiFolder;   // where the bidi data file goes
  std::string cacheFolder;  // where the connection-error file goes
  std::string ppdPath;      // the queue's PPD, for mapping defaults to its keywords (may be empty)
  std::string ppdLocation;  // the PPD path named to the JP module (the panel's copy)
  std::string languageCode = "en";
  // Connection and answer, each: the queue runs one job at a time, so a
  // silent server holds every user's jobs this long at most.
  std::chrono::milliseconds timeout{kServerFetchTimeout};
};

enum class FetchResult {
  kWritten,          // the bidi data file is in place
  kConnectionError,  // the connection-error file is in place
  kBadRequest,       // unusable address, queue name or folder: nothing written
  kWriteFailed,      // the server answered but the file could not be written
};

struct ParsedAddress {
  std::string host;
  int port = 631;
};
// Splits and checks an address: a host name or IPv4 address (letters,
// digits, '-', '.'), or a bracketed IPv6 address, then optionally ":port".
bool ParseServerAddress(std::string_view address, ParsedAddress* out);

// True for a queue name that can name our files: 1 to 127 characters of
// [A-Za-z0-9._-], not starting with '.'.
bool IsUsableQueueName(std::string_view name);

// "ipp://HOST:PORT/ipp/print".
std::string PrinterUriFor(const ParsedAddress& address);

// The sections of the bidi data file made from a Get-Printer-Attributes
// answer, in file order: TrayInfo, TonerInfo, ServerInfo,
// ServerFeatureSupport, PpdDefaults, PresetsList and PresetsData (when the
// server offers presets), BidiData. Sections without data are left out.
using ServerSections = std::vector<std::pair<std::string, std::wstring>>;
ServerSections SectionsFromPrinterAttributes(ipp_t* answer, const ServerFetchRequest& request);

// The bidi data file text of `sections`.
std::string BidiDataText(const ServerSections& sections);

// Writes BIDI/QUEUE.bididata: marker first (exclusive creation, no links
// followed), then a temporary file renamed into place (mode 0644), then the
// marker removed. False when any step fails (nothing half-written is left).
bool WriteBidiDataFile(const std::string& folder, const std::string& queue, const std::string& text);
// Writes CACHE/ConnectionErrorInfoFileQUEUE.txt (atomically, mode 0644).
bool WriteConnectionErrorFile(const std::string& folder, const std::string& queue, const std::string& reason);

std::string BidiDataFilePath(const std::string& folder, const std::string& queue);
std::string BidiMarkerFilePath(const std::string& folder, const std::string& queue);
std::string ConnectionErrorFilePath(const std::string& folder, const std::string& queue);

// Asks the server and writes the files. A failure leaves the last good bidi
// data file in place and writes the connection-error file naming the cause
// (no answer in time, refused, cannot write). `reason`, when not null,
// receives a line for the job's log; `bidi_text`, when not null, the text
// written (kWritten only).
FetchResult FetchServerData(const ServerFetchRequest& request, std::string* reason,
                            std::string* bidi_text = nullptr);

}  // namespace orlix
