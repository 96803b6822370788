// orlixpde ticket: run the print path on the embedded memory host and show
// the job ticket it builds.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jobticket/injection_site.h"
#include "model_support.h"
#include "host/memory_host.h"
#include "panel/pde_data.h"
#include "panel/printer_address_book.h"
#include "panel/print_path.h"
#include "ppdx/kav_ppd.h"
#include "print_options.h"
#include "subcommand.h"
#include "ticket_summary.h"

namespace {

// Run returns 1 for a PPD that fails validation or a refused watermark, and 2 when the PPD cannot
// be loaded, a -o choice is refused or the --out file cannot be written.
constexpr char kUsage[] =
    "Usage: orlixpde ticket PPD [-o KEY=VALUE]... [--setting KEY=VALUE]... [--orientation N]\n"
    "                      [--watermark DESCRIPTION [--first-page-only]] [--bidi]\n"
    "                      [--app BUNDLE_ID[:VERSION]] [--keys FILE] [--out FILE] [--json | --summary]\n"
    "Run what pressing Print does on an in-memory print dialog: set the options, build\n"
    "the job ticket with the job's feature code, store the option values in the print\n"
    "settings, save the ticket and send it to the queue. Prints each fragment of the\n"
    "ticket (its site number and name, then its text) and the commands sent to the\n"
    "printer.\n"
    "\n"
    "Options:\n"
    "  -o KEY=VALUE          set the control KEY (with or without the leading '*')\n"
    "  --setting KEY=VALUE   set the print setting KEY; VALUE is read as an integer,\n"
    "                        a real number, true/false, or else as text\n"
    "  --orientation N       page orientation: 1 portrait, 2 landscape,\n"
    "                        3 reverse portrait, 4 reverse landscape\n"
    "  --watermark DESC      select the watermark of this description string\n"
    "  --first-page-only     print the watermark on the first page only\n"
    "  --bidi                two-way communication with the server is on\n"
    "  --app ID[:VERSION]    the host application's bundle identifier and version\n"
    "  --keys FILE           key material for encrypted job notes and the\n"
    "                        user-authentication tag (default /etc/orlixpde/keys.conf)\n"
    "  --out FILE            write the ticket's XML property list to FILE\n"
    "  --json                print {\"key\", \"path\", \"fragments\": [{\"site\", \"data\"}],\n"
    "                        \"settings\": {KEY: TEXT}, \"commands\": [{\"title\", \"text\"}]}\n"
    "  --summary             print a view for people instead: the chosen options and\n"
    "                        whether the constraints allow them, the fragments\n"
    "                        grouped by site, the ticket file and the commands\n"
    "  -h, --help            show this help and exit\n"
    "  --                    end of options\n"
    "\n"
    "Exit status: 0 ticket built, 1 the PPD is not valid, 2 usage error or unreadable\n"
    "input.\n";

// Every usage error of this subcommand goes through the shared helper, so its status and message
// prefix come from there.
int UsageError(const std::string& message) { return orlixpde::PrintUsageError("ticket", message); }

// A print-settings value from its command-line text.
orlix::PlistValue SettingValue(const std::string& text) {
  // Booleans are tested first, so "true" stays a boolean; then an integer, then a real, and only
  // text that neither parse consumes entirely stays a string.
  if (text == "true") return orlix::PlistValue(true);
  if (text == "false") return orlix::PlistValue(false);
  // Empty text skips both parses, since each would accept zero characters, and it stays an empty
  // string.
  if (!text.empty()) {
    char* end = nullptr;
    errno = 0;
    // errno is reset before each parse because strtoll and strtod set it only on a range error;
    // *end == '\0' demands that the whole text be a number, so "12" gives integer 12 while "12px"
    // falls through.
    const long long integer = std::strtoll(text.c_str(), &end, 10);
    if (errno == 0 && *end == '\0') return orlix::PlistValue(static_cast<std::int64_t>(integer));
    errno = 0;
    // A text strtoll rejects can still be a real: "1.5" gives 1.5, "1e3" gives 1000.0, and
    // "99999999999999999999" overflows long long (ERANGE) but parses here as the real 1e20.
    const double real = std::strtod(text.c_str(), &end);
    if (errno == 0 && *end == '\0') return orlix::PlistValue(real);
  }
  return orlix::PlistValue(text);
}

// Length of the UTF-8 sequence at text[i], 0 when the bytes there are not one.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // The lead byte fixes the length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4; a
  // continuation byte (10xxxxxx) or 0xF8 and above as lead gives 0.
  std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  // A sequence cut off by the end of the text counts as invalid, which also keeps the loop below
  // inside the string.
  if (length == 0 || i + length > text.size()) return 0;
  // For 2 to 4 bytes, 0x7F >> length keeps the payload bits of the lead: 0x1F, 0x0F or 0x07.
  unsigned code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  static constexpr unsigned kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, values past U+10FFFF and UTF-16 surrogates; for example C0 80 decodes
  // to 0, below the 2-byte minimum 0x80, so each of its bytes is escaped instead.
  if (code < kMin[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// A JSON string of the bytes: UTF-8 sequences as they are, every other byte
// as \u00XX of its value.
std::string JsonBytes(const std::string& text) {
  std::string out = "\"";
  char escape[8];
  // i advances by a whole valid sequence or by one byte, so a stray byte never swallows the bytes
  // after it.
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = Utf8Length(text, i);
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
      ++i;
      continue;
    }
    if (length == 1) {
      switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          // The remaining control characters and DEL are escaped too, so the output carries no raw
          // control bytes.
          if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
          } else {
            out += static_cast<char>(byte);
          }
      }
    } else {
      // Multi-byte sequences were already checked by Utf8Length and go out unchanged.
      out.append(text, i, length);
    }
    i += length;
  }
  return out + "\"";
}

std::string SiteLabel(PostScriptInjectionSite site) {
  const char* name = orlix::InjectionSiteName(site);
  // Site number, then the name when InjectionSiteName knows one: "12 Name" or just "12".
  return std::to_string(site) + (name != nullptr ? std::string(" ") + name : std::string());
}

// Print settings that remember which keys were stored through them, so that
// the command can show what the print path wrote.
class RecordingPrintSettings : public orlix::PrintSettings {
 public:
  // Holds a reference, so `inner` must outlive this object; in Run the host is declared before the
  // wrapper and outlives it.
  explicit RecordingPrintSettings(orlix::PrintSettings& inner) : inner_(inner) {}
  std::optional<orlix::PlistValue> GetValue(std::string_view key) const override { return inner_.GetValue(key); }
  int SetValue(std::string_view key, orlix::PlistValue value) override {
    // The copy goes into stored_ before value is moved into inner_; the reverse order would record
    // a moved-from value.
    stored_.Set(key, value);
    return inner_.SetValue(key, std::move(value));
  }
  int RemoveValue(std::string_view key) override {
    // A removed key leaves the record too, so StoredAsText shows only what the print path left in
    // place.
    stored_.Erase(key);
    return inner_.RemoveValue(key);
  }
  std::optional<orlix::PlistDictionary> CopyAsDictionary() const override { return inner_.CopyAsDictionary(); }
  int Copies() const override { return inner_.Copies(); }

  // Every key stored through this object with its last value, as text.
  std::vector<std::pair<std::string, std::string>> StoredAsText() const {
    std::vector<std::pair<std::string, std::string>> out;
    // Entries come in the order PlistDictionary iterates them, each value turned to text by
    // PlistValueToText.
    for (const auto& [key, value] : stored_) out.emplace_back(key, orlix::PlistValueToText(value));
    return out;
  }

 private:
  orlix::PrintSettings& inner_;
  orlix::PlistDictionary stored_;
};

void PrintText(const orlix::PrintedTicket& ticket, const std::vector<orlix::SentCommand>& commands) {
  for (const orlix::TicketFragment& fragment : ticket.fragments) {
    std::printf("%s\n", SiteLabel(fragment.site).c_str());
    std::fwrite(fragment.data.data(), 1, fragment.data.size(), stdout);
    // A newline is added only when the data lacks one, so each label starts on its own line; an
    // empty fragment prints as an empty line.
    if (fragment.data.empty() || fragment.data.back() != '\n') std::fputc('\n', stdout);
  }
  // Commands follow all fragments, each as its job title and then its text, with the same newline
  // rule.
  std::printf("Commands:\n");
  for (const orlix::SentCommand& command : commands) {
    std::printf("%s\n", command.job_title.c_str());
    std::fwrite(command.text.data(), 1, command.text.size(), stdout);
    if (command.text.empty() || command.text.back() != '\n') std::fputc('\n', stdout);
  }
}

void PrintJson(const orlix::PrintedTicket& ticket, const std::vector<std::pair<std::string, std::string>>& settings,
               const std::vector<orlix::SentCommand>& commands) {
  // Built in one string and written once; key, path and all other texts pass through JsonBytes,
  // while the site is a bare number.
  std::string out = "{\"key\": " + JsonBytes(ticket.key) + ", \"path\": " + JsonBytes(ticket.path) + ", \"fragments\": [";
  for (std::size_t i = 0; i < ticket.fragments.size(); ++i) {
    if (i > 0) out += ", ";
    out += "{\"site\": " + std::to_string(ticket.fragments[i].site) + ", \"data\": " +
           JsonBytes(ticket.fragments[i].data) + "}";
  }
  // settings holds only what RunPrintPath stored through the recording wrapper, not the --setting
  // values Run put in before it.
  out += "], \"settings\": {";
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (i > 0) out += ", ";
    out += JsonBytes(settings[i].first) + ": " + JsonBytes(settings[i].second);
  }
  out += "}, \"commands\": [";
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (i > 0) out += ", ";
    out += "{\"title\": " + JsonBytes(commands[i].job_title) + ", \"text\": " + JsonBytes(commands[i].text) + "}";
  }
  out += "]}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// Parsed command line; null pointers, empty strings, false and orientation 0 mean the option was
// not given.
struct Arguments {
  const char* ppd = nullptr;
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::pair<std::string, std::string>> settings;
  int orientation = 0;
  const char* watermark = nullptr;
  bool first_page_only = false;
  bool bidi = false;
  std::string app_id;
  std::string app_version;
  const char* out = nullptr;
  bool json = false;
  bool summary = false;
};

// Parses argv into `args`; answers -1 to go on, or the exit status.
int ParseArguments(int argc, char** argv, Arguments& args) {
  orlixpde::PrintOptions shared;
  const int status = orlixpde::ParsePrintOptions(
      argc, argv, "ticket", kUsage, shared, [&](const std::string& name, const std::function<const char*()>& value) {
        if (name == "--summary") {
          args.summary = true;
        } else if (name == "--bidi") {
          args.bidi = true;
        } else if (name == "--first-page-only") {
          args.first_page_only = true;
        } else if (name == "--setting") {
          const char* text = value();
          if (text == nullptr) return UsageError("option '--setting' needs KEY=VALUE");
          std::pair<std::string, std::string> setting;
          if (!orlixpde::SplitSetting(text, &setting)) return UsageError(std::string("expected KEY=VALUE, got ") + text);
          args.settings.push_back(std::move(setting));
        } else if (name == "--orientation") {
          const char* text = value();
          if (text == nullptr) return UsageError("option '--orientation' needs N");
          // Exactly one digit from 1 to 4: "2" gives 2, while "02" or "5" is refused.
          if (std::strlen(text) != 1 || text[0] < '1' || text[0] > '4') {
            return UsageError(std::string("orientation must be 1 to 4, got ") + text);
          }
          args.orientation = text[0] - '0';
        } else if (name == "--app") {
          const char* text = value();
          // A leading ':' is refused because the identifier before it would be empty.
          if (text == nullptr || *text == '\0' || *text == ':') return UsageError("option '--app' needs BUNDLE_ID[:VERSION]");
          const std::string app = text;
          const std::size_t colon = app.find(':');
          // "com.example.app:2.1" gives id com.example.app and version 2.1; without a colon
          // substr(0, npos) keeps the whole text and the version stays empty.
          args.app_id = app.substr(0, colon);
          if (colon != std::string::npos) args.app_version = app.substr(colon + 1);
        } else if (name == "--out") {
          args.out = value();
          if (args.out == nullptr) return UsageError("option '--out' needs FILE");
        } else {
          return orlixpde::kOptionUnknown;
        }
        return orlixpde::kOptionTaken;
      });
  // A non-negative status is an exit decided by the parser or the callback; a negative one means
  // parsing went through.
  if (status >= 0) return status;
  if (shared.positional.size() > 1) return UsageError(std::string("more than one PPD given: ") + shared.positional[1]);
  if (shared.positional.empty()) return UsageError("missing PPD file");
  args.ppd = shared.positional[0];
  args.options = std::move(shared.settings);
  args.watermark = shared.watermark;
  args.json = shared.json;
  // The cross-option checks run after parsing, since the options may come in any order.
  if (args.json && args.summary) return UsageError("--json and --summary exclude each other");
  if (args.first_page_only && args.watermark == nullptr) return UsageError("--first-page-only needs --watermark");
  return -1;
}

int Run(int argc, char** argv) {
  Arguments args;
  if (int status = ParseArguments(argc, argv, args); status >= 0) return status;

  orlix::MemoryHost host;
  // The memory host becomes the current host before the model loads and stays installed until Run
  // returns.
  orlix::ScopedCurrentHost installed(host);
  std::unique_ptr<KAVPPD> ppd = orlixpde::LoadModel("ticket", args.ppd);
  if (!ppd) return 2;
  // ApplySettings stops at the first unknown key or refused choice and prints why.
  if (!orlixpde::ApplySettings("ticket", *ppd, args.options)) return 2;

  // These values go straight to the host settings before the recording wrapper exists, so the JSON
  // "settings" object lists them only if the print path stores them again.
  for (const auto& [key, text] : args.settings) host.settings().SetValue(key, SettingValue(text));
  if (args.orientation != 0) host.page_format().SetOrientation(args.orientation);
  if (!args.app_id.empty()) {
    orlix::HostApplicationIdentity identity;
    identity.bundle_identifier = args.app_id;
    identity.short_version = args.app_version;
    // The process name is the part after the last dot: "com.example.Writer" gives "Writer"; with
    // no dot, rfind gives npos, npos + 1 wraps to 0 and the whole identifier is used.
    identity.process_name = args.app_id.substr(args.app_id.rfind('.') + 1);
    host.SetApplicationIdentity(identity);
  }

  // The ticket is built in memory for the PPD file alone: the printer
  // address list stays in memory too, so nothing goes to a queue.
  orlix::SetPrinterAddressBookFactory(
      [] { return std::make_unique<orlix::MemoryPrinterAddressBook>(std::make_shared<orlix::AddressRecords>()); });
  PDEData data(ppd.get(), host.printer().Name(), host.GetPrintSession());
  data.SetIPAddressEnabled(args.bidi);
  if (args.watermark != nullptr) {
    data.watermarks().Add(args.watermark);
    data.watermarks().Select(0);
    // Select(0) picks the first entry of the watermark list; SetFirstPageOnly takes the wide text
    // "True".
    if (args.first_page_only) data.watermarks().Selected()->SetFirstPageOnly(L"True");
  }

  // A ticket whose watermark would print other text than given is no
  // ticket of this print.
  if (const std::string refused = orlix::UnprintableWatermarkError(data); !refused.empty()) {
    // Refused before the print path runs, so no ticket, file or output is made.
    std::fprintf(stderr, "orlixpde ticket: %s\n", refused.c_str());
    return 1;
  }

  // Only writes made during RunPrintPath pass through the wrapper.
  RecordingPrintSettings settings(host.settings());
  const orlix::PrintedTicket ticket = orlix::RunPrintPath(data, host.GetPrintSession(), &settings);

  if (args.out != nullptr) {
    std::ofstream file(args.out, std::ios::binary | std::ios::trunc);
    // A ticket without XML leaves an empty file.
    if (file) file << ticket.xml.value_or("");
    // One check after the write covers both a failed open and a failed write; the ticket is then
    // not printed and the status is 2.
    if (!file) {
      std::fprintf(stderr, "orlixpde ticket: cannot write '%s': %s\n", args.out, std::strerror(errno));
      return 2;
    }
  }

  // --summary and --json were made exclusive in ParseArguments; plain text is the default.
  if (args.summary) {
    orlixpde::TicketSummaryInput input;
    input.ppd_path = args.ppd;
    input.options = args.options;
    input.watermark = args.watermark;
    input.out_path = args.out;
    orlixpde::PrintTicketSummary(*ppd, input, ticket, host.SentCommands());
  } else if (args.json) {
    PrintJson(ticket, settings.StoredAsText(), host.SentCommands());
  } else {
    PrintText(ticket, host.SentCommands());
  }
  // The ticket is shown even for a PPD that fails validation; only the exit status, 1 then, tells
  // it.
  return ppd->IsValidPPD() ? 0 : 1;
}

// Registers at static initialization, before main looks the command up by name.
orlixpde::Registrar reg({"ticket", "build the job ticket of a print on the memory host", Run});

}  // namespace
