// orlixpde print: what pressing Print does, on the real print system. The
// panel's whole life in a print dialog runs as it would there: creation for
// the queue (restoring what the last print stored), the options set as the
// user would set them, save, the popup job-notes prompt and the print hook
// (which hands the job ticket to the queue's command processor with the two
// command jobs), close. The documents are then submitted with the print
// settings as job options. Waits for the job to end and reports its id and
// final state.
#include <cups/cups.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include <map>

#include "input_file.h"
#include "model_support.h"
#include "host/cups/cups_host.h"
#include "panel/orlix_features_pde.h"
#include "panel/pde_bundle.h"
#include "panel/pde_data.h"
#include "panel/print_path.h"
#include "print_options.h"
#include "terminal_panel_view.h"
#include "ppdx/kav_ppd.h"
#include "subcommand.h"
#include "util/plugin_identity.h"

namespace {

constexpr char kUsage[] =
    "Usage: orlixpde print -d QUEUE [-o KEY=VALUE]... [--watermark DESCRIPTION] [--keys FILE]\n"
    "                     [--note KEYWORD=TEXT]... [--defaults] [--timeout SECONDS] [--json] FILE...\n"
    "Print FILEs (PostScript or PDF; the queue's filters convert) on the CUPS queue\n"
    "QUEUE the way the print dialog's panel does: set the options in the queue's\n"
    "option model, build the job ticket, send it to the queue's command processor\n"
    "(\"Command_PSTempFileName\", \"Command_WritePSTemp\"), then submit the documents\n"
    "as one job with the print settings as job options. Waits until the job ends and\n"
    "prints its id and final state, or the job's state message when it failed.\n"
    "The driver's panel runs as in a print dialog: what the last print stored is\n"
    "restored first (the choices restored are listed on standard error; --defaults\n"
    "starts from the PPD's defaults instead), and job notes the queue asks for at\n"
    "print time (accounting)\n"
    "are asked on the terminal, or taken from --note when standard input is no\n"
    "terminal.\n"
    "The print settings are kept for the next print in\n"
    "$XDG_CONFIG_HOME/orlixpde/QUEUE.plist. CUPS_SERVER chooses the print system.\n"
    "\n"
    "Options:\n"
    "  -d QUEUE              the CUPS queue (required)\n"
    "  -o KEY=VALUE          set the control KEY (with or without the leading '*');\n"
    "                        a choice the option does not offer, or one the PPD's\n"
    "                        constraints forbid with the other choices, is refused\n"
    "  --defaults            start from the PPD's defaults, not from the last print\n"
    "  --watermark DESC      select the watermark of this description string\n"
    "  --note KEYWORD=TEXT   the answer to the job note KEYWORD asked at print time\n"
    "  --keys FILE           key material for encrypted job notes and the\n"
    "                        user-authentication tag (default /etc/orlixpde/keys.conf)\n"
    "  --timeout SECONDS     how long to wait for the job (default 300)\n"
    "  --json                print {\"queue\", \"job_id\", \"state\", \"state_name\", \"message\"}\n"
    "  -h, --help            show this help and exit\n"
    "  --                    end of options\n"
    "\n"
    "Exit status: 0 the job completed, 1 the job was stopped, cancelled or aborted,\n"
    "or did not end in time, or printing was cancelled at the job-notes prompt,\n"
    "2 usage error, an unknown option or choice, a combination the PPD's\n"
    "constraints forbid, unreadable input, a job note without an answer, or the\n"
    "queue or its PPD could not be reached or is not one of this driver.\n";

int UsageError(const std::string& message) { return orlixpde::PrintUsageError("print", message); }

struct Arguments {
  std::string queue;
  std::vector<std::pair<std::string, std::string>> options;
  std::map<std::string, std::string> notes;
  const char* watermark = nullptr;
  std::vector<const char*> files;
  int timeout = 300;
  bool json = false;
  bool defaults = false;
};

int ParseArguments(int argc, char** argv, Arguments& args) {
  orlixpde::PrintOptions shared;
  const int status = orlixpde::ParsePrintOptions(
      argc, argv, "print", kUsage, shared, [&](const std::string& name, const std::function<const char*()>& value) {
        if (name == "-d" || name.rfind("-d", 0) == 0) {
          const char* queue = name == "-d" ? value() : name.c_str() + 2;
          if (queue == nullptr || *queue == '\0') return UsageError("option '-d' needs QUEUE");
          args.queue = queue;
        } else if (name == "--note") {
          const char* text = value();
          std::pair<std::string, std::string> note;
          if (text == nullptr || !orlixpde::SplitSetting(text, &note)) {
            return UsageError("option '--note' needs KEYWORD=TEXT");
          }
          args.notes[note.first] = note.second;
        } else if (name == "--defaults") {
          args.defaults = true;
        } else if (name == "--timeout") {
          const char* text = value();
          char* end = nullptr;
          const long seconds = text != nullptr ? std::strtol(text, &end, 10) : 0;
          if (text == nullptr || *end != '\0' || seconds < 1 || seconds > 86400) {
            return UsageError("option '--timeout' needs 1 to 86400 seconds");
          }
          args.timeout = static_cast<int>(seconds);
        } else {
          return orlixpde::kOptionUnknown;
        }
        return orlixpde::kOptionTaken;
      });
  if (status >= 0) return status;
  args.options = std::move(shared.settings);
  args.watermark = shared.watermark;
  args.json = shared.json;
  args.files = std::move(shared.positional);
  if (args.queue.empty()) return UsageError("missing -d QUEUE");
  if (args.files.empty()) return UsageError("missing FILE");
  return -1;
}

// The print settings as job options: option keywords lose their '*';
// values are their text. Keys CUPS cannot carry are left out.
void AddJobOptions(const orlix::PrintSettings& settings, int* count, cups_option_t** options) {
  const std::optional<orlix::PlistDictionary> all = settings.CopyAsDictionary();
  if (!all) return;
  for (const auto& [key, value] : *all) {
    std::string name = key[0] == '*' ? key.substr(1) : key;
    if (name.empty() || name.find_first_of(" \t\r\n=\"'\\") != std::string::npos) continue;
    if (value.is_array() || value.is_dictionary() || value.is_data()) continue;
    const std::string text = orlix::PlistValueToText(value);
    if (text.find_first_of("\r\n") != std::string::npos) continue;
    *count = cupsAddOption(name.c_str(), text.c_str(), *count, options);
  }
}

struct JobEnd {
  int state = 0;  // ipp_jstate_t, 0 when unknown
  std::string message;
};

JobEnd QueryJob(int job_id) {
  JobEnd end;
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[256];
  std::snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", job_id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  static const char* const kWanted[] = {"job-state", "job-state-message", "job-printer-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kWanted);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  if (response != nullptr) {
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) end.state = ippGetInteger(a, 0);
    for (const char* name : {"job-printer-state-message", "job-state-message"}) {
      ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_TEXT);
      const char* text = a != nullptr ? ippGetString(a, 0, nullptr) : nullptr;
      if (text != nullptr && *text != '\0') {
        end.message = text;
        break;
      }
    }
    ippDelete(response);
  }
  return end;
}

const char* StateName(int state) {
  switch (state) {
    case IPP_JSTATE_PENDING: return "pending";
    case IPP_JSTATE_HELD: return "held";
    case IPP_JSTATE_PROCESSING: return "processing";
    case IPP_JSTATE_STOPPED: return "stopped";
    case IPP_JSTATE_CANCELED: return "canceled";
    case IPP_JSTATE_ABORTED: return "aborted";
    case IPP_JSTATE_COMPLETED: return "completed";
    default: return "unknown";
  }
}

// Submits the files as one job; 0 after a message on stderr.
int SubmitJob(const Arguments& args, const orlix::PrintSettings& settings) {
  int count = 0;
  cups_option_t* options = nullptr;
  AddJobOptions(settings, &count, &options);
  const char* title = std::strrchr(args.files[0], '/') ? std::strrchr(args.files[0], '/') + 1 : args.files[0];
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, args.queue.c_str(), title, count, options);
  cupsFreeOptions(count, options);
  if (job <= 0) {
    std::fprintf(stderr, "orlixpde print: the queue refused the job: %s\n", cupsLastErrorString());
    return 0;
  }
  for (std::size_t i = 0; i < args.files.size(); ++i) {
    std::FILE* in = std::fopen(args.files[i], "rb");
    const char* name = std::strrchr(args.files[i], '/') ? std::strrchr(args.files[i], '/') + 1 : args.files[i];
    bool ok = in != nullptr && cupsStartDocument(CUPS_HTTP_DEFAULT, args.queue.c_str(), job, name, CUPS_FORMAT_AUTO,
                                                 i + 1 == args.files.size()) == HTTP_STATUS_CONTINUE;
    char buffer[65536];
    std::size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      ok = cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer, n) == HTTP_STATUS_CONTINUE;
    }
    if (in != nullptr) std::fclose(in);
    ok = cupsFinishDocument(CUPS_HTTP_DEFAULT, args.queue.c_str()) <= IPP_STATUS_OK_CONFLICTING && ok;
    if (!ok) {
      std::fprintf(stderr, "orlixpde print: '%s' not submitted: %s\n", args.files[i], cupsLastErrorString());
      cupsCancelJob2(CUPS_HTTP_DEFAULT, args.queue.c_str(), job, 0);
      return 0;
    }
  }
  return job;
}

int Run(int argc, char** argv) {
  Arguments args;
  if (int status = ParseArguments(argc, argv, args); status >= 0) return status;
  for (const char* file : args.files) {
    const std::string reason = orlixpde::UnreadableReason(file);
    if (!reason.empty()) {
      std::fprintf(stderr, "orlixpde print: cannot read '%s': %s\n", file, reason.c_str());
      return 2;
    }
  }

  orlix::CupsHost host(args.queue);
  orlix::ScopedCurrentHost installed(host);
  if (!host.printer().Exists()) {
    std::fprintf(stderr, "orlixpde print: no queue '%s' on the print system: %s\n", args.queue.c_str(),
                 cupsLastErrorString());
    return 2;
  }
  const std::optional<std::string> ppd_path = host.printer().PPDPath();
  if (!ppd_path) {
    std::fprintf(stderr, "orlixpde print: queue '%s' has no PPD: %s\n", args.queue.c_str(), cupsLastErrorString());
    return 2;
  }
  // Without the stored settings the panel starts from the PPD's defaults;
  // this print's settings are kept for the next one as usual.
  if (args.defaults) {
    if (const std::optional<orlix::PlistDictionary> stored = host.settings().CopyAsDictionary())
      for (const auto& entry : *stored) host.settings().RemoveValue(entry.first);
  }
  // The panel, as the print dialog would create it for the queue.
  orlixpde::TerminalPanelView view(args.notes, ::isatty(STDIN_FILENO) != 0);
  OrlixFeaturesPDEPlugIn plugin;
  plugin.initWithBundle(orlix::PDEBundlePath());
  std::vector<std::unique_ptr<OrlixFeaturesPDE>> panels = plugin.PDEPanelsForType(kPrintPanelType, &host, &view);
  if (panels.empty()) {
    std::fprintf(stderr,
                 "orlixpde print: the PPD of queue '%s' is not one this driver serves (PC file names in %s/Contents/"
                 "PrinterList.plist, vendor version required)\n",
                 args.queue.c_str(), orlix::PDEBundlePath().c_str());
    return 2;
  }
  OrlixFeaturesPDE& panel = *panels[0];
  KAVPPD& ppd = *panel.getPPDPtr();
  orlixpde::ReportRestoredChoices("print", ppd, *ppd_path, args.options);
  if (!orlixpde::ApplySettings("print", ppd, args.options)) return 2;
  if (!orlixpde::CheckConstraints("print", ppd, args.options)) return 2;
  PDEData& data = *panel.GetPDEDataPtr();
  if (args.watermark != nullptr) {
    data.watermarks().Add(args.watermark);
    data.watermarks().Select(static_cast<int>(data.watermarks().count()) - 1);
  }
  panel.saveValuesAndReturnError();
  if (!panel.shouldPrint()) {
    panel.printWindowWillClose(false);
    if (!view.error().empty()) {
      std::fprintf(stderr, "orlixpde print: %s\n", view.error().c_str());
      return 2;
    }
    std::fprintf(stderr, "orlixpde print: printing cancelled at the job-notes prompt\n");
    return 1;
  }
  panel.printWindowWillClose(true);
  panels.clear();
  host.settings().Save();

  const int job = SubmitJob(args, host.settings());
  if (job == 0) return 1;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(args.timeout);
  JobEnd end = QueryJob(job);
  while (end.state < IPP_JSTATE_STOPPED && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    end = QueryJob(job);
  }
  const bool completed = end.state == IPP_JSTATE_COMPLETED;
  if (args.json) {
    std::printf("{\"queue\": %s, \"job_id\": %d, \"state\": %d, \"state_name\": %s, \"message\": %s}\n",
                orlixpde::JsonString(args.queue).c_str(), job, end.state,
                orlixpde::JsonString(StateName(end.state)).c_str(), orlixpde::JsonString(end.message).c_str());
  } else if (completed) {
    std::printf("%s-%d completed\n", args.queue.c_str(), job);
  } else {
    std::printf("%s-%d %s%s%s\n", args.queue.c_str(), job,
                end.state >= IPP_JSTATE_STOPPED ? StateName(end.state) : "did not end in time",
                end.message.empty() ? "" : ": ", end.message.c_str());
  }
  return completed ? 0 : 1;
}

orlixpde::Registrar reg({"print", "print files on a CUPS queue with the driver's job ticket", Run});

}  // namespace
