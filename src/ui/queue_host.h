// QueueHost: the host the panel sees inside our Qt hosts (a QPrintDialog or
// orlixpde-print): the chosen CUPS queue with its PPD, make and model and
// device URI, and the dialog's copies, orientation and paper, kept in
// memory. Also the job options that carry the panel's choices to the queue.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "panel/host/memory_host.h"

class KAVPPD;

namespace orlix::ui {

// What CUPS tells about one destination.
struct QueueInfo {
  std::string name;
  std::string makeAndModel;
  std::string deviceURI;
  std::string ppdPath;  // a local copy of the queue's PPD; empty when none
};

// The queues CUPS offers (the default first), without their PPDs.
std::vector<QueueInfo> ListCupsQueues();
// Fills `info.ppdPath` with a private copy of the queue's PPD; false when
// CUPS has none. The caller removes the copy.
bool FetchQueuePPD(QueueInfo& info);

class QueueHost : public MemoryHost {
 public:
  // `privateFolder` holds the ticket files and the PPD copy (ends with "/").
  QueueHost(const QueueInfo& queue, const std::string& privateFolder);
  // Copies 1..9999, orientation 1..4 (portrait, landscape, reverse
  // landscape, reverse portrait), paper by PPD name.
  void SetDialogValues(int copies, int orientation, const std::string& ppdPaperName);
};

// The job options that carry the panel's choices: one "KEY=value" per
// popup and Boolean option of the model (keywords without "*"), each once;
// job notes travel only in the ticket. "copies", "orientation-requested" and
// "media" from the dialog come first and are never repeated by the model.
std::vector<std::pair<std::string, std::string>> PanelJobOptions(KAVPPD* model, int copies,
                                                                 int orientation,
                                                                 const std::string& media);

}  // namespace orlix::ui
