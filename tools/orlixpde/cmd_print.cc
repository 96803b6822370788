// orlixpde print: what pressing Print does, on the real print system. The
// panel's whole life in a print dialog runs as it would there: creation for
// the queue (restoring what the last print stored), the options set as the
// user would set them, save, the popup job-notes prompt and the print hook
// (which hands the job ticket to the queue's command processor with one
// command job and waits for it), close. The documents are then submitted as
// one job naming the ticket. Waits for the job to end and reports its id and
// final state.
#include <cups/cups.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "input_file.h"
#include "model_support.h"
#include "host/cups/cups_host.h"
#include "host/cups/cups_print_job.h"
#include "panel/served_ppd.h"
#include "panel/orlix_features_pde.h"
#include "panel/pde_bundle.h"
#include "panel/pde_data.h"
#include "panel/print_path.h"
#include "print_options.h"
#include "terminal_panel_view.h"
#include "ppdx/kav_ppd.h"
#include "subcommand.h"
#include "util/log.h"
#include "util/plugin_identity.h"

namespace {

// One line per step of a print (debug level): with ORLIXPDE_LOG=stderr they
// time the steps (bench/print_timings reads them).
void Step(const std::string& what) { orlix::LogLine(orlix::LogLevel::kDebug, "print: " + what); }

constexpr char kUsage[] =
    "Usage: orlixpde print -d QUEUE [-o KEY=VALUE]... [--watermark DESCRIPTION] [--keys FILE]\n"
    "                     [--note KEYWORD=TEXT]... [--defaults] [--timeout SECONDS] [--json] FILE...\n"
    "Print FILEs (PostScript or PDF; the queue's filters convert) on the CUPS queue\n"
    "QUEUE the way the print dialog's panel does: set the options in the queue's\n"
    "option model, build the job ticket, send it to the queue's command processor\n"
    "(one command job \"Command_WritePSTemp\" + the ticket's id) and wait until it is\n"
    "written, then submit the documents as one job that names the ticket by its id.\n"
    "Waits until the job ends and prints its id and final state, or the job's state\n"
    "message when it failed.\n"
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
    "waits on a stopped queue, or did not end in time, the job ticket could not be\n"
    "written, or printing was cancelled at the job-notes prompt,\n"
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

orlix::SubmittedJob Submit(const Arguments& args, orlix::CupsHost& host, const std::string& ticket_id);
int WaitAndReport(const Arguments& args, int job, std::chrono::steady_clock::time_point deadline);

int Run(int argc, char** argv) {
  Step("started");
  Arguments args;
  if (int status = ParseArguments(argc, argv, args); status >= 0) return status;
  for (const char* file : args.files) {
    const std::string reason = orlixpde::UnreadableReason(file);
    if (!reason.empty()) {
      std::fprintf(stderr, "orlixpde print: cannot read '%s': %s\n", file, reason.c_str());
      return 2;
    }
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(args.timeout);
  orlix::SetTicketDeliveryLimit(std::chrono::seconds(args.timeout));
  orlix::CupsHost host(args.queue);
  orlix::ScopedCurrentHost installed(host);
  // The PPD first: a queue that gives it exists, so the question whether
  // the queue is there is asked only when it does not.
  const std::optional<std::string> ppd_path = host.printer().PPDPath();
  if (!ppd_path) {
    const std::string why = cupsLastErrorString();
    if (!host.printer().Exists()) {
      std::fprintf(stderr, "orlixpde print: no queue '%s' on the print system: %s\n", args.queue.c_str(),
                   cupsLastErrorString());
      return 2;
    }
    std::fprintf(stderr, "orlixpde print: cannot read the PPD of queue '%s': %s\n", args.queue.c_str(), why.c_str());
    return 2;
  }
  std::string why = orlixpde::UnreadableReason(ppd_path->c_str());
  struct stat ppd_info {};
  if (why.empty() && ::stat(ppd_path->c_str(), &ppd_info) == 0 && ppd_info.st_size == 0) {
    why = "the copy the print system gave (" + *ppd_path + ") is empty";
  }
  if (!why.empty()) {
    std::fprintf(stderr, "orlixpde print: cannot read the PPD of queue '%s': %s\n", args.queue.c_str(), why.c_str());
    return 2;
  }
  Step("PPD fetched");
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
  std::vector<std::unique_ptr<OrlixFeaturesPDE>> panels;
  orlix::RetryWhilePPDChanges(&host.printer(), [&] {
    panels = plugin.PDEPanelsForType(kPrintPanelType, &host, &view);
    return !panels.empty();
  });
  if (panels.empty()) {
    std::fprintf(stderr, "orlixpde print: %s\n",
                 orlix::NotServedMessage("the PPD of queue '" + args.queue + "'").c_str());
    return 2;
  }
  Step("panel made");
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
  Step("options set and saved");
  if (!panel.shouldPrint()) {
    panel.printWindowWillClose(false);
    if (!panel.printError().empty()) return 1;  // the alert said why, on stderr
    if (!view.error().empty()) {
      std::fprintf(stderr, "orlixpde print: %s\n", view.error().c_str());
      return 2;
    }
    std::fprintf(stderr, "orlixpde print: printing cancelled at the job-notes prompt\n");
    return 1;
  }
  panel.printWindowWillClose(true);
  Step("print hook done");
  // The documents go to the queue first: the panel's teardown and the
  // settings file are written while the queue prints.
  const std::string ticket_id = orlix::DeliveredTicketId(&host.settings());
  const orlix::SubmittedJob submitted = Submit(args, host, ticket_id);
  panels.clear();
  host.settings().Save();
  Step("panel closed and settings saved");
  if (!submitted.ok()) {
    std::fprintf(stderr, "orlixpde print: %s\n", submitted.error.c_str());
    // The ticket written for this print would never be used.
    if (!ticket_id.empty()) orlix::DiscardDeliveredTicket(&host.printer(), ticket_id);
    return 1;
  }
  return WaitAndReport(args, submitted.job_id, deadline);
}

// Submits the documents as one job naming the ticket `ticket_id` that the
// print path wrote.
orlix::SubmittedJob Submit(const Arguments& args, orlix::CupsHost& host, const std::string& ticket_id) {
  // The documents of one job share its ticket; the filter counts them.
  if (!ticket_id.empty() && args.files.size() > 1) {
    host.settings().SetValue(CreatePostscriptDataFileKey(), ticket_id + "/" + std::to_string(args.files.size()));
  }
  orlix::SubmittedJob submitted =
      orlix::SubmitPrintJob(args.queue, std::vector<std::string>(args.files.begin(), args.files.end()), host.settings());
  if (submitted.ok()) Step("print job " + std::to_string(submitted.job_id) + " submitted");
  return submitted;
}

// Waits for the job's end and reports it; 0 only when it completed.
int WaitAndReport(const Arguments& args, int job, std::chrono::steady_clock::time_point deadline) {
  const orlix::JobWait wait = orlix::WaitForJobEnd(job, deadline);
  const orlix::JobEnd& end = wait.end;
  Step("print job " + std::to_string(job) + " ended: " + orlix::JobStateName(end.state));
  const bool completed = end.Completed();
  std::string outcome;
  if (wait.outcome == orlix::JobWaitOutcome::kQueueStopped) {
    outcome = "not printed: " + wait.queue_stopped + " (the job waits in the queue)";
  } else if (end.state == IPP_JSTATE_STOPPED) {
    // A job stopped by its filter (a ticket that was missing or damaged)
    // would only wait for an administrator; it is ended here.
    orlix::CancelPrintJob(args.queue, job);
    outcome = "stopped and cancelled";
  } else if (!end.Ended()) {
    outcome = "did not end in " + std::to_string(args.timeout) + " s (state " + orlix::JobStateName(end.state) + ")";
  } else {
    outcome = orlix::JobStateName(end.state);
  }
  if (args.json) {
    std::printf("{\"queue\": %s, \"job_id\": %d, \"state\": %d, \"state_name\": %s, \"message\": %s}\n",
                orlixpde::JsonString(args.queue).c_str(), job, end.state,
                orlixpde::JsonString(orlix::JobStateName(end.state)).c_str(), orlixpde::JsonString(end.message).c_str());
  } else if (completed) {
    std::printf("%s-%d completed\n", args.queue.c_str(), job);
  } else {
    std::printf("%s-%d %s%s%s\n", args.queue.c_str(), job, outcome.c_str(), end.message.empty() ? "" : ": ",
                end.message.c_str());
  }
  if (!completed) {
    std::fprintf(stderr, "orlixpde print: job %s-%d was not printed: %s%s%s\n", args.queue.c_str(), job,
                 outcome.c_str(), end.message.empty() ? "" : ": ", end.message.c_str());
  }
  return completed ? 0 : 1;
}

orlixpde::Registrar reg({"print", "print files on a CUPS queue with the driver's job ticket", Run});

}  // namespace
