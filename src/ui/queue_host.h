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
#include "host/print_settings.h"

class KAVPPD;
class PPDXControl;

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

// Gives the host the dialog's copies (1..9999), orientation (1..4 as the
// host numbers them: portrait, landscape, reverse portrait, reverse
// landscape) and paper (PPD name); for our memory and CUPS hosts, nothing
// for others.
void ApplyDialogValues(Host& host, int copies, int orientation, const std::string& ppdPaperName);
// A host on the CUPS queue `name` (its PPD, state and command channel),
// working in `privateFolder` (a private folder of the caller's, ending with
// "/"; empty: a folder of the host's own); null when the server does not
// know the queue.
std::unique_ptr<Host> MakeCupsQueueHost(const std::string& name, const std::string& privateFolder = {});

using JobOptions = std::vector<std::pair<std::string, std::string>>;

// The IPP orientation-requested value (3 portrait, 4 landscape, 5 reverse
// landscape, 6 reverse portrait) of a host orientation (1..4, see
// ApplyDialogValues); portrait for anything else.
int IppOrientation(int hostOrientation);

// The orientation the spooler must still give the page. The ticket's own
// orientation (the pane's `paneOrientation`, kept in step with the host's)
// already turns a landscape page on the printer: the spooler adds only the
// half turn of a reverse orientation, or the page would be turned twice.
int SpoolerOrientation(int hostOrientation, PPDXControl* paneOrientation);

// The job options of a print: "copies", "orientation-requested" and "media"
// from the dialog first, then the print settings' own options as
// `orlixpde print` sends them (among them the reference to the print's
// ticket), each key once; the dialog's values are never repeated. Without
// settings (a queue that is not ours) only the dialog's values.
JobOptions PrintJobOptions(const PrintSettings* settings, int copies, int orientation, const std::string& media);

// What CUPS says about a queue.
struct QueueState {
  bool known = false;      // the server answered
  int state = 0;           // printer-state: 3 idle, 4 processing, 5 stopped
  bool accepting = true;   // printer-is-accepting-jobs
  std::string message;     // printer-state-message
  std::vector<std::string> reasons;  // printer-state-reasons other than "none"
};
QueueState CupsQueueState(const std::string& queue);
// Why a job on the queue would not print now ("printer 'Q' is stopped:
// maintenance", "... is not accepting jobs: ..."); empty when it would.
std::string QueueProblem(const std::string& queue, const QueueState& state);

}  // namespace orlix::ui
