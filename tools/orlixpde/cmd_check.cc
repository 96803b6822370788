// orlixpde check: parse a PPD and report its errors and verdict.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "panel/served_ppd.h"
#include "ppdx/kav_ppd.h"
#include "input_file.h"
#include "subcommand.h"

namespace {

// Validates one PPD file and prints a verdict, either as lines or as one JSON object. Run first
// parses its arguments, then sorts out an unreadable file (exit 2) and a file that is not a PPD at
// all (exit 1) before any parsing. Otherwise it builds a KAVPPD with the --pcfilename names and
// combines three tests into the verdict: the parse itself, the printer-name check and the optional
// served check. The parser's recorded errors are printed in order, and the exit status is 0 for
// valid and 1 for invalid. The Registrar object at the end of the namespace registers Run under
// the name "check".
constexpr char kUsage[] =
    "Usage: orlixpde check PPD [--pcfilename NAME]... [--served] [--json]\n"
    "Parse the PPD file PPD with its vendor extensions and report every error\n"
    "the parser records, then whether the PPD is valid.\n"
    "\n"
    "Options:\n"
    "  --pcfilename NAME  also require the PPD's *PCFileName to name NAME; may be\n"
    "                     given several times (any one of the names will do)\n"
    "  --served           also require what the print panel requires before it\n"
    "                     appears for a queue: a *PCFileName listed in the\n"
    "                     driver's PrinterList.plist and the vendor version\n"
    "                     keyword (orlixpde-add-queue checks a PPD this way)\n"
    "  --json             print one JSON object instead of lines:\n"
    "                     {\"valid\": bool, \"errors\": [{\"code\": int, \"name\": str,\n"
    "                      \"keyword\": str, \"fatal\": bool}]}\n"
    "  -h, --help         show this help and exit\n"
    "  --                 end of options (for a PPD whose name starts with '-')\n"
    "\n"
    "Output (without --json): one line per error in the order recorded,\n"
    "  error CODE NAME keyword=KEYWORD fatal|nonfatal\n"
    "then 'invalid printer name' when the name check fails, 'not served' when\n"
    "the --served check fails, then 'valid' or 'invalid'. An empty file or one\n"
    "that is not a PPD is reported as such on standard error, with 'invalid'.\n"
    "\n"
    "Exit status: 0 valid, 1 invalid, 2 usage error or unreadable PPD.\n";

// The detail is appended straight after the message, so callers with nothing to add pass "". The 2
// it returns is the usage-error exit status, which callers pass on unchanged.
int UsageError(const char* message, const char* detail) {
  std::fprintf(stderr, "orlixpde check: %s%s\nTry 'orlixpde check --help'.\n", message, detail);
  return 2;
}


void AppendJsonString(std::string& out, const char* text) {
  out += '"';
  for (const char* p = text ? text : ""; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c >= 0x80) {
          // Keywords are bytes in the PPD's own encoding; escape anything
          // that is not plain ASCII so the output is always valid JSON.
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

int Run(int argc, char** argv) {
  const char* path = nullptr;
  std::vector<std::string> names;
  bool json = false;
  bool served_required = false;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // An argument counts as the PPD path when options have ended, when it does not start with '-',
    // or when it is a bare "-". A second such argument is a usage error.
    if (options_done || arg[0] != '-' || arg[1] == '\0') {
      if (path != nullptr) return UsageError("more than one PPD given: ", arg);
      path = arg;
      continue;
    }
    if (!std::strcmp(arg, "--")) {
      options_done = true;
    } else if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!std::strcmp(arg, "--json")) {
      json = true;
    } else if (!std::strcmp(arg, "--served")) {
      served_required = true;
    } else if (!std::strcmp(arg, "--pcfilename")) {
      if (i + 1 >= argc) return UsageError("option '--pcfilename' needs a NAME", "");
      // The following argument is consumed as the name even if it starts with '-'.
      names.emplace_back(argv[++i]);
    } else if (!std::strncmp(arg, "--pcfilename=", 13)) {
      // 13 is the length of "--pcfilename=", so the name is everything after the equals sign and
      // may be empty.
      names.emplace_back(arg + 13);
    } else {
      return UsageError("unknown option ", arg);
    }
  }
  if (path == nullptr) return UsageError("missing PPD file", "");
  // A nonempty reason means the file cannot be read. That is reported as a tool failure with exit
  // 2, not as an invalid PPD.
  std::string reason = orlixpde::UnreadableReason(path);
  if (!reason.empty()) {
    std::fprintf(stderr, "orlixpde check: cannot read '%s': %s\n", path, reason.c_str());
    return 2;
  }

  // Not a PPD at all: say so, not the parser's follow-on errors.
  reason = orlixpde::NotAPPDReason(path);
  if (!reason.empty()) {
    std::fprintf(stderr, "orlixpde check: '%s': %s\n", path, reason.c_str());
    if (json) {
      std::string out = "{\"valid\": false, \"errors\": [], \"reason\": ";
      AppendJsonString(out, reason.c_str());
      std::fputs((out + "}\n").c_str(), stdout);
    } else {
      std::puts("invalid");
    }
    return 1;
  }

  // PanelServesPPD runs only with --served; otherwise served stays true and cannot affect the
  // verdict. Its message reaches stderr before parsing starts.
  const bool served = !served_required || orlix::PanelServesPPD(path);
  if (!served)
    std::fprintf(stderr, "orlixpde check: %s\n", orlix::NotServedMessage("the PPD '" + std::string(path) + "'").c_str());
  PPDStream::ClearEndOfDocument();
  KAVPPD ppd(std::string(path), KAVPPD::kParseOrphans | KAVPPD::kParseHidden,
             names.empty() ? nullptr : &names);
  // All three tests must pass. The text output below names the printer-name and served failures
  // separately, but JSON shows only the combined valid flag.
  bool valid = ppd.IsValidPPD() && ppd.IsValidPrinterName() && served;
  const PPDXErrors* errors = ppd.GetErrors();

  if (json) {
    std::string out = "{\"valid\": ";
    out += valid ? "true" : "false";
    out += ", \"errors\": [";
    // errors may be null; the loop then runs zero times and an empty array is printed.
    for (std::size_t i = 0; errors && i < errors->Count(); ++i) {
      const PPDXErrorObj* e = errors->At(i);
      const char* name = orlix::PPDErrorName(e->Code());
      if (i) out += ", ";
      out += "{\"code\": " + std::to_string(e->Code()) + ", \"name\": ";
      AppendJsonString(out, name ? name : "");
      out += ", \"keyword\": ";
      AppendJsonString(out, e->Keyword().c_str());
      out += ", \"fatal\": ";
      out += e->IsFatal() ? "true" : "false";
      out += "}";
    }
    out += "]}\n";
    std::fputs(out.c_str(), stdout);
  } else {
    for (std::size_t i = 0; errors && i < errors->Count(); ++i) {
      const PPDXErrorObj* e = errors->At(i);
      const char* name = orlix::PPDErrorName(e->Code());
      // A code without a name prints as PPDErr_Unknown here but as an empty string in the JSON
      // output.
      std::printf("error %d %s keyword=%s %s\n", e->Code(), name ? name : "PPDErr_Unknown",
                  e->Keyword().c_str(), e->IsFatal() ? "fatal" : "nonfatal");
    }
    if (!ppd.IsValidPrinterName()) std::puts("invalid printer name");
    if (!served) std::puts("not served");
    std::puts(valid ? "valid" : "invalid");
  }
  return valid ? 0 : 1;
}

orlixpde::Registrar reg({"check", "parse a PPD and report its errors and whether it is valid", Run});

}  // namespace
