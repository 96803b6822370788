/*
 * Connects the panel's hosts to CUPS: it lists the destinations, builds a memory or CUPS host for
 * a queue, copies the dialog's copies, orientation and paper onto a host, turns those and the
 * print settings into IPP job options, and asks the server about a queue's state. Only
 * ListCupsQueues and CupsQueueState talk to the server; the other functions only reshape values.
 * PrintJobOptions uses IppOrientation, and QueueProblem reads the QueueState that CupsQueueState
 * fills.
 */
#include "ui/queue_host.h"

#include <cups/cups.h>

#include <cstring>
#include <set>

#include "jobticket/model_lookup.h"
#include "host/cups/cups_host.h"
#include "host/cups/cups_print_job.h"
#include "host/page_format.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"

namespace orlix::ui {

namespace {
// An option the destination lacks yields "", so a QueueInfo field is never built from a null
// pointer.
std::string Option(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value ? value : "";
}
}  // namespace

std::vector<QueueInfo> ListCupsQueues() {
  std::vector<QueueInfo> queues;
  cups_dest_t* dests = nullptr;
  int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& d = dests[i];
    // Destinations with an instance name are variants of a queue; only the plain queue is listed,
    // so each name appears once.
    if (d.instance) continue;
    QueueInfo info{d.name, Option(d, "printer-make-and-model"), Option(d, "device-uri"), ""};
    // The default goes to the front; when no destination is marked default the server's order
    // stays.
    if (d.is_default)
      queues.insert(queues.begin(), std::move(info));
    else
      queues.push_back(std::move(info));
  }
  // The names were already copied into std::string, so freeing the array here leaves the result
  // intact.
  cupsFreeDests(count, dests);
  return queues;
}

// Empty QueueInfo fields are not set, so the host keeps its own values for them; one folder serves
// as both the temporary and the cache folder.
QueueHost::QueueHost(const QueueInfo& queue, const std::string& privateFolder) {
  printer().SetName(queue.name);
  if (!queue.deviceURI.empty()) printer().SetDeviceURI(queue.deviceURI);
  if (!queue.makeAndModel.empty()) printer().SetMakeAndModel(queue.makeAndModel);
  if (!queue.ppdPath.empty()) printer().SetPPDPath(queue.ppdPath);
  SetTemporaryFolder(privateFolder);
  SetCacheFolder(privateFolder);
}

namespace {
// Keeps the host's current paper and changes only its names, so an empty paper name leaves the
// paper as it was.
template <class H>
void SetValues(H& host, int copies, int orientation, const std::string& ppdPaperName) {
  host.settings().SetCopies(copies);
  host.page_format().SetOrientation(orientation);
  if (!ppdPaperName.empty()) {
    Paper paper = host.page_format().GetPaper();
    paper.ppd_name = ppdPaperName;
    paper.name = ppdPaperName;
    host.page_format().SetPaper(paper);
  }
}
}  // namespace

void ApplyDialogValues(Host& host, int copies, int orientation, const std::string& ppdPaperName) {
  // QueueHost derives from MemoryHost and takes the first branch; a host of any other type is left
  // unchanged.
  if (auto* memory = dynamic_cast<MemoryHost*>(&host))
    SetValues(*memory, copies, orientation, ppdPaperName);
  else if (auto* cups = dynamic_cast<CupsHost*>(&host))
    SetValues(*cups, copies, orientation, ppdPaperName);
}

std::unique_ptr<Host> MakeCupsQueueHost(const std::string& name, const std::string& privateFolder) {
  auto host = std::make_unique<CupsHost>(name);
  // A queue the server does not know gives a host whose printer does not exist; that host is
  // dropped and null returned.
  if (!host->printer().Exists()) return nullptr;
  if (!privateFolder.empty()) host->SetTemporaryFolder(privateFolder);
  return host;
}

// For example, host orientation 2 (landscape) gives 4 and 4 (reverse landscape) gives 5; 1 and any
// out-of-range value give 3.
int IppOrientation(int hostOrientation) {
  switch (hostOrientation) {
    case kOrientationLandscape: return 4;
    case kOrientationReverseLandscape: return 5;
    case kOrientationReversePortrait: return 6;
    default: return 3;
  }
}

// For example, host 4 (reverse landscape) with the pane showing "Landscape" gives reverse
// portrait, only the half turn; host 2 gives portrait. With no pane control, a portrait host
// orientation or a pane value other than "Landscape", the host orientation passes through
// unchanged.
int SpoolerOrientation(int hostOrientation, PPDXControl* paneOrientation) {
  const bool landscape =
      hostOrientation == kOrientationLandscape || hostOrientation == kOrientationReverseLandscape;
  if (paneOrientation == nullptr || !landscape ||
      paneOrientation->CopyCurrentControlValueString().value_or("") != "Landscape")
    return hostOrientation;
  return hostOrientation == kOrientationReverseLandscape ? kOrientationReversePortrait : kOrientationPortrait;
}

JobOptions PrintJobOptions(const PrintSettings* settings, int copies, int orientation, const std::string& media) {
  JobOptions options;
  std::set<std::string> seen;
  auto add = [&](std::string key, std::string value) {
    // The first value given for a key wins and empty keys are dropped, so the dialog's values
    // added first cannot be overridden.
    if (key.empty() || !seen.insert(key).second) return;
    options.emplace_back(std::move(key), std::move(value));
  };
  // A copy count of 0 or below is sent as "1".
  add("copies", std::to_string(copies < 1 ? 1 : copies));
  add("orientation-requested", std::to_string(IppOrientation(orientation)));
  if (!media.empty()) add("media", media);
  if (settings == nullptr) return options;
  for (auto& [key, value] : JobOptionsFromSettings(*settings)) {
    // The dialog's own values stand for these.
    if (key == "PageSize" || key == "PageRegion" || key == "media" || key == "copies" ||
        key == "orientation-requested")
      continue;
    add(key, value);
  }
  return options;
}

QueueState CupsQueueState(const std::string& queue) {
  QueueState state;
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const kWanted[] = {"printer-state", "printer-state-message", "printer-state-reasons",
                                        "printer-is-accepting-jobs"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, kWanted);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  // Without a response, or with an error status, known stays false and the other fields keep their
  // defaults.
  if (response == nullptr) return state;
  if (ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
    state.known = true;
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) state.state = ippGetInteger(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
      state.accepting = ippGetBoolean(a, 0) != 0;
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
      if (const char* text = ippGetString(a, 0, nullptr)) state.message = text;
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD))
      for (int i = 0; i < ippGetCount(a); ++i)
        if (const char* reason = ippGetString(a, i, nullptr); reason && std::strcmp(reason, "none") != 0)
          state.reasons.emplace_back(reason);
  }
  ippDelete(response);
  return state;
}

// The state message is preferred; only when it is empty are the reasons joined. For example, a
// stopped queue "Q" with reasons {"paused", "toner-low"} gives "printer 'Q' is stopped: paused,
// toner-low". A stopped queue is reported before one that is not accepting jobs.
std::string QueueProblem(const std::string& queue, const QueueState& state) {
  if (!state.known) return "";
  std::string why = state.message;
  if (why.empty()) {
    for (const std::string& reason : state.reasons) why += (why.empty() ? "" : ", ") + reason;
  }
  const std::string tail = why.empty() ? "" : ": " + why;
  if (state.state == IPP_PSTATE_STOPPED) return "printer '" + queue + "' is stopped" + tail;
  if (!state.accepting) return "printer '" + queue + "' is not accepting jobs" + tail;
  return "";
}

}  // namespace orlix::ui
