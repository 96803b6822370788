// Defaults of the command-job services.
#include "serverdata/command_job_seam.h"

#include <uuid/uuid.h>

#include <optional>

#include "host/host.h"
#include "host/printer.h"
#include "serverdata/job_completion.h"
#include "util/log.h"

namespace orlix {
namespace {

// The print system's wait (libcups).
CommandJobEnd CupsWait(const char* title) { return WaitForCommandJobEnd(title); }

// The destination PPD the panel or the last completed command job named;
// before either, the PPD of the dialog's printer.
std::string HostPrinterPPD() {
  std::string destination = DestinationPPDPath();
  if (!destination.empty()) return destination;
  Printer* printer = CurrentHost().GetPrinter();
  if (printer == nullptr) return {};
  std::optional<std::string> path = printer->PPDPath();
  return path ? *path : std::string();
}

CommandJobWait g_wait = nullptr;
DestinationPPDSource g_source = nullptr;

}  // namespace

void SetCommandJobWait(CommandJobWait wait) { g_wait = wait; }
void SetDestinationPPDSource(DestinationPPDSource source) { g_source = source; }

CommandJobEnd WaitForCommandJob(const char* title) { return (g_wait != nullptr ? g_wait : CupsWait)(title); }

std::string CurrentDestinationPPDPath() { return (g_source != nullptr ? g_source : HostPrinterPPD)(); }

std::string NewUUIDString() {
  uuid_t id;
  uuid_generate(id);
  char text[37];
  uuid_unparse_upper(id, text);
  return text;
}

}  // namespace orlix
