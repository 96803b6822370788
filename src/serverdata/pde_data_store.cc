// The popup job-note record store.
#include "serverdata/pde_data_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

#include "util/iconv_text.h"
#include "host/host.h"
#include "host/host_calls.h"
#include "host/plist_value.h"
#include "host/printer.h"
#include "serverdata/command_job_seam.h"
#include "serverdata/ppd_msg_hdlr.h"
#include "serverdata/wide_text.h"
#include "util/log.h"

namespace orlix {
namespace {

// Chooses CP932 instead of MACINTOSH as the source encoding in macRomanToUTF8.
bool g_japanese = false;

// The section's dictionary; nullopt when the text is not one.
std::optional<PlistDictionary> ParseRecords(const std::string& text) {
  std::optional<PlistValue> value = FromPlistXml(text);
  // Text that parses to something other than a dictionary, such as an array, also gives nullopt.
  if (!value || value->AsDictionary() == nullptr) return std::nullopt;
  return *value->AsDictionary();
}

}  // namespace

void SetPopupJobNotesJapanese(bool japanese) { g_japanese = japanese; }
bool PopupJobNotesJapanese() { return g_japanese; }

std::string CurrentLoginName() {
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  // The 16384-byte buffer holds the entry's strings; a lookup error, such as a buffer too small,
  // or no entry for the uid gives an empty name.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
  return found->pw_name != nullptr ? found->pw_name : "";
}

}  // namespace orlix

using namespace orlix;

int VXPDEDataRead(const char*, std::string* text) {
  if (text == nullptr) return 1;
  text->clear();
  std::string ppd = CurrentDestinationPPDPath();
  if (ppd.empty()) return 1;
  std::string section = CPPDMsgHdlr(ppd, "PopupJnData").GetCStringData();
  // An empty section counts as success with empty text; a non-empty one must parse and hold a
  // string under the login name.
  if (section.empty()) return 0;
  std::optional<PlistDictionary> records = ParseRecords(section);
  if (!records) return 1;
  const PlistValue* mine = records->Find(CurrentLoginName());
  if (mine == nullptr || mine->AsString() == nullptr) return 1;
  *text = *mine->AsString();
  return 0;
}

int VXPDEDataRead(const char* name, char* buffer, std::size_t capacity, std::size_t* length) {
  std::string text;
  int status = VXPDEDataRead(name, &text);
  // One byte is kept for the terminator; for example, capacity 1 copies nothing, and capacity 0
  // writes nothing at all.
  std::size_t bytes = capacity > 0 ? Utf8PrefixLength(text, capacity - 1) : 0;
  if (buffer != nullptr && capacity > 0) {
    std::memcpy(buffer, text.data(), bytes);
    buffer[bytes] = '\0';
  }
  // Without a buffer the reported length is 0, not the text's size, and the read status is passed
  // on even when the text was cut.
  if (length != nullptr) *length = buffer != nullptr ? bytes : 0;
  return status;
}

int VXPDEDataWrite(const char*, const char* text, std::size_t) {
  std::string ppd = CurrentDestinationPPDPath();
  if (ppd.empty()) return 1;
  std::string section = CPPDMsgHdlr(ppd, "PopupJnData").GetCStringData();
  // A section that does not parse as a dictionary is replaced by a new one holding only this
  // user's entry.
  PlistDictionary records = ParseRecords(section).value_or(PlistDictionary());
  std::string value = text != nullptr ? text : "";
  // Text that does not convert to wide text as it stands is rebuilt through the lossy conversion
  // before it is stored.
  if (!Utf8ToWide(value)) value = WideToUtf8(Utf8ToWideLossy(value));
  records.Set(CurrentLoginName(), PlistValue(value));
  Printer* printer = CurrentHost().GetPrinter();
  if (printer == nullptr ||
      PMPrinterSendCommand(printer, ToPlistXml(PlistValue(records)), "command_PopupJnData") != kHostOk) {
    LogLine(LogLevel::kWarning, "the job-note answers could not be sent to the queue");
    return 1;
  }
  return 0;
}

const char* macRomanToUTF8(const char* text) {
  // The result needs room for its terminator, so at most 254 converted bytes fit; anything longer
  // gives the second failure text.
  static char buffer[255];
  ConvertedText converted =
      ConvertEncoding(text != nullptr ? text : "", PopupJobNotesJapanese() ? "CP932" : "MACINTOSH", "UTF-8");
  const char* failure = nullptr;
  if (!converted.complete) failure = "[conv from MR or SJ failed]";
  else if (converted.bytes.size() >= sizeof buffer) failure = "[MR or SJ conv to UTF8 failed]";
  const std::string& out = failure != nullptr ? std::string(failure) : converted.bytes;
  std::memcpy(buffer, out.data(), out.size());
  buffer[out.size()] = '\0';
  return buffer;
}
