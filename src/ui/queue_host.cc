#include "ui/queue_host.h"

// libcups 2.4 marks its PPD API deprecated; cupsGetPPD3 is still how a
// client gets a queue's PPD, which the panel reads.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>

#include <set>

#include "jobticket/model_lookup.h"
#include "panel/host/page_format.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"

namespace orlix::ui {

namespace {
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
    if (d.instance) continue;
    QueueInfo info{d.name, Option(d, "printer-make-and-model"), Option(d, "device-uri"), ""};
    if (d.is_default)
      queues.insert(queues.begin(), std::move(info));
    else
      queues.push_back(std::move(info));
  }
  cupsFreeDests(count, dests);
  return queues;
}

bool FetchQueuePPD(QueueInfo& info) {
  char path[1024] = "";
  time_t modified = 0;
  // CUPS writes the copy into a temporary file of its own (mode 0600).
  http_status_t status = cupsGetPPD3(CUPS_HTTP_DEFAULT, info.name.c_str(), &modified, path, sizeof path);
  if (status != HTTP_STATUS_OK) return false;
  info.ppdPath = path;
  return true;
}

QueueHost::QueueHost(const QueueInfo& queue, const std::string& privateFolder) {
  printer().SetName(queue.name);
  if (!queue.deviceURI.empty()) printer().SetDeviceURI(queue.deviceURI);
  if (!queue.makeAndModel.empty()) printer().SetMakeAndModel(queue.makeAndModel);
  if (!queue.ppdPath.empty()) printer().SetPPDPath(queue.ppdPath);
  SetTemporaryFolder(privateFolder);
  SetCacheFolder(privateFolder);
}

void QueueHost::SetDialogValues(int copies, int orientation, const std::string& ppdPaperName) {
  settings().SetCopies(copies);
  page_format().SetOrientation(orientation);
  if (!ppdPaperName.empty()) {
    Paper paper = page_format().GetPaper();
    paper.ppd_name = ppdPaperName;
    paper.name = ppdPaperName;
    page_format().SetPaper(paper);
  }
}

std::vector<std::pair<std::string, std::string>> PanelJobOptions(KAVPPD* model, int copies,
                                                                 int orientation,
                                                                 const std::string& media) {
  std::vector<std::pair<std::string, std::string>> options;
  std::set<std::string> seen;
  auto add = [&](std::string key, std::string value) {
    if (key.empty() || !seen.insert(key).second) return;
    options.emplace_back(std::move(key), std::move(value));
  };
  add("copies", std::to_string(copies < 1 ? 1 : copies));
  static const char* const kOrientation[] = {"3", "4", "6", "5"};  // IPP enum by host orientation
  add("orientation-requested", kOrientation[(orientation >= 1 && orientation <= 4 ? orientation : 1) - 1]);
  if (!media.empty()) add("media", media);
  for (PPDXControl* control : ModelControls(model)) {
    const char* keyword = control->Keyword();
    if (!keyword || (control->Type() != kCntlPopup && control->Type() != kCntlBoolean)) continue;
    if (control->IsInstallableOption()) continue;  // the queue's set-up, not a job choice
    std::string key = keyword[0] == '*' ? keyword + 1 : keyword;
    // The dialog's own values stand for these; the model never repeats them.
    if (key == "PageSize" || key == "PageRegion" || key == "media") continue;
    std::optional<std::string> value = control->CopyCurrentControlValueString();
    if (value && !value->empty()) add(key, *value);
  }
  return options;
}

}  // namespace orlix::ui
