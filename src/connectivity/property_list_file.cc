// Loading and saving the property lists of the connectivity stores.
#include "connectivity/property_list_file.h"

#include "util/safe_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/host.h"
#include "host/host_calls.h"
#include "host/printer.h"
#include "serverdata/command_job_seam.h"
#include "serverdata/ppd_msg_hdlr.h"
#include "serverdata/wide_text.h"
#include "util/log.h"

namespace orlix {
namespace {

constexpr int kErrorNoSerialization = -108;

std::string BaseName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool Exists(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces `path` with `text`: a temporary file beside it, then rename, so
// a reader sees the old list or the new one, never half of one.
bool WriteListFile(const std::string& path, const std::string& text) {
  std::filesystem::path target(path);
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  return orlix::WriteFileAtomically(path, text, 0600);
}

// The section's text as UTF-8: stored wide (4 bytes a character), or,
// from a processor that wrote the UTF-8 bytes as they came, narrow.
std::optional<PlistValue> ReadListSection(const std::string& ppdPath, bool* empty) {
  CPPDMsgHdlr section(ppdPath, "DriverPreference");
  std::string narrow = section.GetCStringData();
  *empty = narrow.empty();
  if (narrow.empty()) return std::nullopt;
  if (narrow.size() % 4 == 0) {
    // The same bytes read as wide characters (reading the section again
    // would parse the PPD once more).
    std::wstring wide(narrow.size() / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), narrow.data(), wide.size() * sizeof(wchar_t));
    if (std::optional<PlistValue> list = FromPlistXml(WideToUtf8(wide))) return list;
  }
  return FromPlistXml(narrow);
}

}  // namespace

std::string UserConfigurationFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::string(xdg) + "/orlixpde/";
  }
  std::string home;
  if (const char* value = std::getenv("HOME"); value != nullptr && value[0] == '/') {
    home = value;
  } else if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    home = entry->pw_dir;
  }
  return home.empty() ? std::string() : home + "/.config/orlixpde/";
}

}  // namespace orlix

using namespace orlix;

PropertyListFile::PropertyListFile(std::string_view path, bool mutableList, int)
    : mutable_(mutableList) {
  std::string name = BaseName(path);
  cache_present_ = Exists(JoinFolder(CurrentHost().CacheFolder(), name));
  if (CurrentHost().SystemMinorRelease() >= 7) {
    Printer* printer = CurrentHost().GetPrinter();
    std::optional<std::string> ppd = printer != nullptr ? printer->PPDPath() : std::nullopt;
    if (ppd && !ppd->empty()) {
      LoadFromQueuePPD(*ppd);
    }
    // Without a PPD the file branch would look for a file without a path,
    // which finds nothing.
  } else {
    std::string folder = UserConfigurationFolder();
    if (!folder.empty() && !name.empty()) file_ = folder + name;
    LoadFromFile();
  }
  loaded_ = true;
}

PropertyListFile::PropertyListFile(std::string_view folder, std::string_view fileName, bool mutableList, int)
    : mutable_(mutableList) {
  file_ = JoinFolder(std::string(folder), std::string(fileName));
  LoadFromFile();
  loaded_ = true;
  read_succeeded_ = true;
  cache_present_ = false;
}

PropertyListFile::PropertyListFile() : loaded_(true) {}

PropertyListFile::~PropertyListFile() = default;

void PropertyListFile::LoadFromQueuePPD(const std::string& ppdPath) {
  bool empty = false;
  list_ = ReadListSection(ppdPath, &empty);
  read_succeeded_ = list_.has_value();
  if (empty) {
    read_succeeded_ = false;
    cache_present_ = false;
  }
}

std::optional<PlistValue> PropertyListFile::ReadStoredList() const {
  if (CurrentHost().SystemMinorRelease() < 7) return std::nullopt;
  Printer* printer = CurrentHost().GetPrinter();
  std::optional<std::string> ppd = printer != nullptr ? printer->PPDPath() : std::nullopt;
  if (!ppd || ppd->empty()) return std::nullopt;
  bool empty = false;
  std::optional<PlistValue> list = ReadListSection(*ppd, &empty);
  if (empty) return PlistValue(PlistArray{});
  return list;
}

void PropertyListFile::LoadFromFile() {
  if (file_.empty()) return;
  std::optional<std::string> text = ReadWholeFile(file_);
  if (!text) return;
  list_ = FromPlistXml(*text);
  read_succeeded_ = list_.has_value();
}

bool PropertyListFile::Save(const PlistValue& list) {
  last_error_ = 0;
  if (!read_succeeded_ && cache_present_) return false;
  std::string xml = ToPlistXml(list);
  if (xml.empty()) {
    last_error_ = kErrorNoSerialization;
    return false;
  }
  if (CurrentHost().SystemMinorRelease() == 6) {
    if (file_.empty()) return false;
    return WriteListFile(file_, xml);
  }
  Printer* printer = CurrentHost().GetPrinter();
  if (printer == nullptr) return false;
  std::string title = "Command_KAVPrefs" + NewUUIDString();
  if (PMPrinterSendCommand(printer, xml, title) != kHostOk) {
    LogLine(LogLevel::kWarning, "the printer address list could not be sent to the queue");
    return false;
  }
  // The list is in the queue's PPD once the job completed; a slow queue
  // still has the job and answers it later. A job the command processor
  // refused (a text above its limit) or that was cancelled stored nothing.
  switch (WaitForCommandJob(title.c_str())) {
    case CommandJobEnd::kCompleted:
    case CommandJobEnd::kNoEnd:
      return true;
    case CommandJobEnd::kRefused:
      LogLine(LogLevel::kError, "the queue refused the printer address list; it was not saved");
      return false;
    case CommandJobEnd::kFailed:
      LogLine(LogLevel::kError, "the command job with the printer address list was cancelled; it was not saved");
      return false;
  }
  return false;
}
