#include "panel/print_path.h"

#include <atomic>

#include "filters/ticket_lookup.h"
#include "host/host.h"
#include "host/printer.h"
#include "jobticket/kav_watermark.h"
#include "jobticket/watermark_encoding.h"
#include "jobticket/watermark_form.h"
#include "panel/pde_data.h"
#include "ppdx/kav_ppd.h"
#include "serverdata/command_job_seam.h"
#include "util/log.h"
#include "util/plugin_identity.h"

namespace orlix {

namespace {
std::atomic<long long> g_delivery_limit_seconds{kTicketDeliveryLimit.count()};
}  // namespace

void SetTicketDeliveryLimit(std::chrono::seconds limit) { g_delivery_limit_seconds = limit.count(); }

std::string WriteTicketTitle(std::string_view id) { return std::string(kWriteTicketCommand) + std::string(id); }

std::string UnprintableWatermarkError(PDEData& data) {
  const KAVWatermark* watermark = data.watermarks().Selected();
  if (watermark == nullptr) return {};
  // The description, not text(): that one is converted in place by an
  // earlier print.
  const WatermarkForm form = ParseWatermarkForm(watermark->description());
  const char* language = data.model() != nullptr ? data.model()->LanguageVersion() : nullptr;
  const std::vector<std::string> missing =
      UnprintableWatermarkCharacters(form.text, language != nullptr ? language : "", form.font_name);
  if (missing.empty()) return {};
  return "the watermark \"" + form.text + "\" cannot be printed as written: its font has no place for " +
         NameCharacters(missing) + "; change the watermark's text";
}

PrintedTicket RunPrintPath(PDEData& data, PMPrintSession session, PMPrintSettings settings) {
  // A watermark printed without some of its characters is not the one the
  // user chose: nothing is built or sent.
  if (std::string refused = UnprintableWatermarkError(data); !refused.empty()) {
    LogLine(LogLevel::kError, refused);
    PrintedTicket result;
    result.error = std::move(refused);
    return result;
  }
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
    // The ticket is on disk once the processor says so; the job itself
    // ends only when the queue's backend has too.
    result.error =
        printer->WaitForCommand(title, std::chrono::seconds(g_delivery_limit_seconds.load()), TicketWrittenMessage(id));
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
