// What our Qt hosts (a QPrintDialog, orlixpde-print) need around the panel's
// host: the CUPS queues to offer, a host on a queue (CupsHost) or in memory
// (QueueHost, for tests and previews), the dialog's copies, orientation and
// paper, and the job options that carry the panel's choices to the queue.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/memory_host.h"

class KAVPPD;

namespace orlix::ui {

// What CUPS tells about one destination.
struct QueueInfo {
  std::string name;
  std::string makeAndModel;
  std::string deviceURI;
  std::string ppdPath;  // the queue's PPD for memory hosts; empty when none
};

// The queues CUPS offers (the default first), without their PPDs.
std::vector<QueueInfo> ListCupsQueues();

class QueueHost : public MemoryHost {
 public:
  // `privateFolder` holds the ticket files and the PPD copy (ends with "/").
  QueueHost(const QueueInfo& queue, const std::string& privateFolder);
};

// Gives the host the dialog's copies (1..9999), orientation (1..4:
// portrait, landscape, reverse landscape, reverse portrait) and paper (PPD
// name); for our memory and CUPS hosts, nothing for others.
void ApplyDialogValues(Host& host, int copies, int orientation, const std::string& ppdPaperName);
// A host on the CUPS queue `name` (its PPD, state and command channel),
// working in `privateFolder` (a private folder of the caller's, ending with
// "/"; empty: a folder of the host's own); null when the server does not
// know the queue.
std::unique_ptr<Host> MakeCupsQueueHost(const std::string& name, const std::string& privateFolder = {});

// The job options that carry the panel's choices: one "KEY=value" per
// popup and Boolean option of the model (keywords without "*"), each once;
// job notes travel only in the ticket. "copies", "orientation-requested" and
// "media" from the dialog come first and are never repeated by the model.
std::vector<std::pair<std::string, std::string>> PanelJobOptions(KAVPPD* model, int copies,
                                                                 int orientation,
                                                                 const std::string& media);

}  // namespace orlix::ui
