#include "ui/queue_host.h"

#include <cups/cups.h>

#include <set>

#include "jobticket/model_lookup.h"
#include "host/cups/cups_host.h"
#include "host/page_format.h"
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

QueueHost::QueueHost(const QueueInfo& queue, const std::string& privateFolder) {
  printer().SetName(queue.name);
  if (!queue.deviceURI.empty()) printer().SetDeviceURI(queue.deviceURI);
  if (!queue.makeAndModel.empty()) printer().SetMakeAndModel(queue.makeAndModel);
  if (!queue.ppdPath.empty()) printer().SetPPDPath(queue.ppdPath);
  SetTemporaryFolder(privateFolder);
  SetCacheFolder(privateFolder);
}

namespace {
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
  if (auto* memory = dynamic_cast<MemoryHost*>(&host))
    SetValues(*memory, copies, orientation, ppdPaperName);
  else if (auto* cups = dynamic_cast<CupsHost*>(&host))
    SetValues(*cups, copies, orientation, ppdPaperName);
}

std::unique_ptr<Host> MakeCupsQueueHost(const std::string& name, const std::string& privateFolder) {
  auto host = std::make_unique<CupsHost>(name);
  if (!host->printer().Exists()) return nullptr;
  if (!privateFolder.empty()) host->SetTemporaryFolder(privateFolder);
  return host;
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
