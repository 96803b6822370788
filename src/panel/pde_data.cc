/*
 * Implements the small bounded containers that PDEData keeps and sets up a PDEData for one dialog.
 * The constructor takes the host's print settings and page format, makes the private PPD copy,
 * opens the address book and writes the queue's address back, then resets the paper-catalog slots.
 * EnsurePPDCopy later remakes the copy in its original folder when the file is gone. The relay
 * client library path is a process-wide setting with a fixed default.
 */
#include "panel/pde_data.h"

#include <sys/stat.h>

#include <optional>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/printer.h"
#include "panel/ppd_copy.h"
#include "ppdx/kav_ppd.h"

namespace orlix {

bool WideKeyValueList::Add(std::wstring key, std::wstring value) {
  // Once count reaches capacity, every further pair is dropped; in a list of 16, the seventeenth
  // Add answers false.
  if (entries_.size() >= capacity_) return false;
  entries_.push_back(WideKeyValue{std::move(key), std::move(value)});
  return true;
}

bool WatermarkList::Add(const char* description) {
  if (items_.size() >= kWatermarkListCapacity) return false;
  // The list owns each watermark, and Clear destroys them.
  items_.push_back(std::make_unique<KAVWatermark>(description));
  return true;
}

void WatermarkList::Clear() {
  items_.clear();
  // Clearing also drops the selection, so it cannot point into the emptied list.
  selected_ = -1;
}

void WatermarkList::Select(int index) {
  // With 3 items, Select(2) keeps 2, while Select(3) or Select(-5) gives -1.
  selected_ = (index >= 0 && static_cast<std::size_t>(index) < items_.size()) ? index : -1;
}

KAVWatermark* WatermarkList::Selected() {
  // At checks the bounds again and answers null for an index outside the list.
  return selected_ >= 0 ? At(static_cast<std::size_t>(selected_)) : nullptr;
}

namespace {
std::string& RelayLibraryPathSetting() {
  // Initialised on the first call; SetRelayClientLibraryPath replaces it for the whole process.
  static std::string path = kDefaultRelayClientLibrary;
  return path;
}
}  // namespace

const std::string& RelayClientLibraryPath() { return RelayLibraryPathSetting(); }
void SetRelayClientLibraryPath(std::string path) { RelayLibraryPathSetting() = std::move(path); }

}  // namespace orlix

namespace {

// Slot i of the paper catalog gets key i, so this order fixes which slot holds which key.
constexpr const wchar_t* kPaperCatalogKeys[orlix::kPaperCatalogSlotCount] = {
    L"VXPCMID", L"VXPCName", L"VXCoverSizePCMID", L"VXCoverSizePCName"};

}  // namespace

PDEData::PDEData(KAVPPD* model, std::string queueName, PMPrintSession session)
    : model_(model), queue_name_(std::move(queueName)), session_(session) {
  orlix::Host& host = orlix::CurrentHost();
  print_settings_ = host.GetPrintSettings();
  page_format_ = host.GetPageFormat();
  // Must come after the page-format fetch because it reads page_format_.
  orientation_ = GetPageOrientationFromOS();
  ppd_copy_path_ = orlix::MakePrivatePPDCopy(model_, host.SystemMinorRelease(), host.TemporaryFolder());
  address_book_ = orlix::CreatePrinterAddressBook();
  bool bidi = false;
  // Reading sets first_launch_ and, when the queue has no entry, derives the address from the
  // device URI. Writing it straight back stores that address, so later dialogs find an entry. This
  // needs address_book_, which is set just above.
  std::string address = GetTandemPrinterAddress(&bidi);
  SetTandemPrinterAddress(address, bidi);
  ResetPaperCatalog();
}

PDEData::~PDEData() = default;

const std::string& PDEData::EnsurePPDCopy() {
  struct stat st {};
  // An existing regular file at the kept path is answered as is; an empty path or a folder falls
  // through to remaking the copy.
  if (!ppd_copy_path_.empty() && ::stat(ppd_copy_path_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    return ppd_copy_path_;
  // Sources are in priority order: the model's own file first, then the printer's current PPD.
  // Empty paths are left out.
  std::vector<std::string> sources;
  if (model_ && model_->GetFileSpec()) {
    std::string path;
    model_->GetFileSpec()->getFileInfo(path);
    if (!path.empty()) sources.push_back(path);
  }
  orlix::Host& host = orlix::CurrentHost();
  if (orlix::Printer* printer = host.GetPrinter())
    if (std::optional<std::string> current = printer->PPDPath(); current && !current->empty())
      sources.push_back(*current);
  // The copy goes back into the folder it was made in (the dialog's own,
  // whichever host is current now).
  const std::size_t slash = ppd_copy_path_.rfind('/');
  // For "/tmp/d/abc.ppd" the slash is at 6, and the folder "/tmp/d/" keeps its trailing slash. An
  // empty path, a path without "/", or one whose only slash is the first character falls back to
  // the host's temporary folder.
  const std::string folder = slash != std::string::npos && slash > 0 ? ppd_copy_path_.substr(0, slash + 1)
                                                                     : host.TemporaryFolder();
  ppd_copy_path_ = orlix::PPDCopyThatExists(ppd_copy_path_, sources, folder);
  return ppd_copy_path_;
}

void PDEData::ResetPaperCatalog() {
  for (std::size_t i = 0; i < paper_catalog_.size(); ++i) {
    // "-1" marks a slot as unset.
    paper_catalog_[i] = orlix::PaperCatalogSlot{kPaperCatalogKeys[i], L"-1"};
  }
}

bool PDEData::SetPaperCatalogValue(std::size_t index, std::wstring value) {
  if (index >= paper_catalog_.size()) return false;
  // A value longer than 512 characters is cut, not refused.
  if (value.size() > orlix::kPaperCatalogValueChars) value.resize(orlix::kPaperCatalogValueChars);
  paper_catalog_[index].value = std::move(value);
  return true;
}

int PDEData::GetPageOrientationFromOS() const {
  // Starts as portrait, so portrait is answered whenever the call leaves the value unchanged.
  int orientation = orlix::kOrientationPortrait;
  PMGetOrientation(page_format_, &orientation);
  return orientation;
}
