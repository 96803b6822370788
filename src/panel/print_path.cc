#include "panel/print_path.h"

#include <atomic>

#include "filters/ticket_lookup.h"
#include "host/host.h"
#include "host/printer.h"
#include "panel/pde_data.h"
#include "serverdata/command_job_seam.h"
#include "util/log.h"
#include "util/plugin_identity.h"

namespace orlix {

namespace {
std::atomic<long long> g_delivery_limit_seconds{kTicketDeliveryLimit.count()};
}  // namespace

void SetTicketDeliveryLimit(std::chrono::seconds limit) { g_delivery_limit_seconds = limit.count(); }

std::string WriteTicketTitle(std::string_view id) { return std::string(kWriteTicketCommand) + std::string(id); }

PrintedTicket RunPrintPath(PDEData& data, PMPrintSession session, PMPrintSettings settings) {
  PrintSettingsTicket settings_ticket(session, settings);
  KAVJobTicket ticket(&settings_ticket, settings, CreatePostscriptDataFileKey());
  data.setPrintSettings(settings);
  data.OutPostscriptData(ticket, session);
  ticket.SavePPDForAllKeys(data.model(), kPluginBundleIdentifier);

  PrintedTicket result;
  result.key = ticket.Key();
  result.xml = ticket.Save();
  result.path = ticket.FileName();
  result.fragments = ticket.Fragments();

  if (CurrentHost().SystemMinorRelease() < kQueueWritesTicketRelease || !result.xml) return result;
  // The queue writes the ticket: it is named by a fresh id, under the user
  // the print system gives the command job, and the job names that id only.
  settings->RemoveValue(result.key);
  const std::string id = NewUUIDString();
  const std::string title = WriteTicketTitle(id);
  result.path.clear();
  LogLine(LogLevel::kDebug, "print path: ticket built");
  PMPrinter printer = nullptr;
  if (PMSessionGetCurrentPrinter(session, &printer) != kHostOk || printer == nullptr) {
    result.error = "no printer to send the job ticket to";
  } else if (PMPrinterSendCommand(printer, *result.xml, title) != kHostOk) {
    result.error = "the queue did not take the job ticket (command job '" + std::string(kWriteTicketCommand) +
                   "' not queued)";
  } else {
    LogLine(LogLevel::kDebug, "print path: ticket command job queued");
    result.error = printer->WaitForCommand(title, std::chrono::seconds(g_delivery_limit_seconds.load()));
    if (!result.error.empty()) result.error = "the job ticket was not written: " + result.error;
  }
  if (!result.error.empty()) {
    LogLine(LogLevel::kError, result.error);
    return result;
  }
  LogLine(LogLevel::kDebug, "print path: ticket written");
  settings->SetValue(result.key, PlistValue(id));
  result.path = id;
  return result;
}

std::string DeliveredTicketId(PMPrintSettings settings) {
  if (settings == nullptr) return {};
  const std::optional<PlistValue> value = settings->GetValue(CreatePostscriptDataFileKey());
  if (!value || !value->is_string()) return {};
  const std::string text = PlistValueToText(*value);
  return IsTicketId(text) ? text : std::string();
}

void DiscardDeliveredTicket(PMPrinter printer, std::string_view id) {
  if (printer == nullptr || !IsTicketId(id)) return;
  // The empty text stands for "remove"; a lone NUL carries it.
  if (PMPrinterSendCommand(printer, std::string_view(), WriteTicketTitle(id)) != kHostOk) {
    LogLine(LogLevel::kWarning, "the unused job ticket " + std::string(id) + " could not be discarded");
  }
}

}  // namespace orlix
