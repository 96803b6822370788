#include "panel/print_path.h"

#include "host/host.h"
#include "panel/pde_data.h"
#include "util/plugin_identity.h"

namespace orlix {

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

  if (CurrentHost().SystemMinorRelease() >= kQueueWritesTicketRelease && result.xml && !result.path.empty()) {
    PMPrinter printer = nullptr;
    if (PMSessionGetCurrentPrinter(session, &printer) == kHostOk) {
      PMPrinterSendCommand(printer, result.path, "Command_PSTempFileName");
      PMPrinterSendCommand(printer, *result.xml, "Command_WritePSTemp");
    }
  }
  return result;
}

}  // namespace orlix
