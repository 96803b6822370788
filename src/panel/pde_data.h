// PDEData: what the panel keeps beside the option model for one dialog: the
// host objects, the server-supplied settings that have no PPD control, the
// paper-catalog slots, the watermark list and the two-way flag. At print
// time it writes the job's feature code into the job ticket.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "jobticket/kav_watermark.h"
#include "panel/host/host_calls.h"

class KAVJobTicket;
class KAVPPD;

namespace orlix {

// A (key, value) pair of wide text from the server; keys without their "*".
struct WideKeyValue {
  std::wstring key;
  std::wstring value;
};

// A list of server-supplied pairs that holds at most `capacity` entries.
class WideKeyValueList {
 public:
  explicit WideKeyValueList(std::size_t capacity) : capacity_(capacity) {}
  // Appends; a full list leaves the pair out and answers false.
  bool Add(std::wstring key, std::wstring value);
  void Clear() { entries_.clear(); }
  std::size_t count() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }
  const std::vector<WideKeyValue>& entries() const { return entries_; }

 private:
  std::size_t capacity_;
  std::vector<WideKeyValue> entries_;
};

inline constexpr std::size_t kMixedMediaListCapacity = 2048;
inline constexpr std::size_t kSmallServerListCapacity = 16;
inline constexpr std::size_t kWatermarkListCapacity = 99;
inline constexpr std::size_t kPaperCatalogSlotCount = 4;
inline constexpr std::size_t kPaperCatalogKeyChars = 19;
inline constexpr std::size_t kPaperCatalogValueChars = 512;

// A paper-catalog slot; the value "-1" means unset.
struct PaperCatalogSlot {
  std::wstring key;
  std::wstring value;
};

// The watermarks set up in the dialog and the one chosen (-1: none).
class WatermarkList {
 public:
  // Appends a watermark made from `description`; a full list answers false.
  bool Add(const char* description);
  void Clear();
  std::size_t count() const { return items_.size(); }
  int selected() const { return selected_; }
  // Selects by index; an index outside the list selects none.
  void Select(int index);
  // The selected watermark, or null.
  KAVWatermark* Selected();
  KAVWatermark* At(std::size_t index) { return index < items_.size() ? items_[index].get() : nullptr; }

 private:
  int selected_ = -1;
  std::vector<std::unique_ptr<KAVWatermark>> items_;
};

// Where the workflow client library is looked for; a setting because its
// installation folder differs between systems.
inline constexpr char kDefaultRelayClientLibrary[] = "/usr/lib/orlixpde/librl2client.so";
const std::string& RelayClientLibraryPath();
void SetRelayClientLibraryPath(std::string path);

}  // namespace orlix

class PDEData {
 public:
  // Keeps the model (not owned), the queue name and the session, takes the
  // print settings and page format of the current host and records the
  // page orientation.
  PDEData(KAVPPD* model, std::string queueName, PMPrintSession session);
  ~PDEData();
  PDEData(const PDEData&) = delete;
  PDEData& operator=(const PDEData&) = delete;

  // Fills `ticket` with the job's fragments in their fixed order; answers 0.
  int OutPostscriptData(KAVJobTicket& ticket, PMPrintSession session);
  // Adds the keyword of every control but "*PageSize" at
  // kSiteSuppressFeature: the print system must not add their code itself.
  void SuppressApplePostscript(KAVJobTicket& ticket);
  // The workflow-server step: in mode 2 creates the job on the workflow
  // server and stores its id in "*VXRelayJobId" and "*VXRLNewJobID".
  // Nothing happens without the client library or a "*VXUserName" control.
  void UploadRelayXMLFiles(int mode);

  KAVPPD* model() const { return model_; }
  const std::string& queueName() const { return queue_name_; }

  bool customPageSize() const { return custom_page_size_; }
  void setCustomPageSize(bool custom) { custom_page_size_ = custom; }
  int copies() const { return copies_; }
  void setCopies(int copies) { copies_ = copies; }

  orlix::WideKeyValueList& mixedMediaList() { return mixed_media_; }
  orlix::WideKeyValueList& padCoverList() { return pad_cover_; }
  orlix::WideKeyValueList& coverPageList() { return cover_page_; }
  orlix::WideKeyValueList& slipSheetList() { return slip_sheet_; }
  std::array<orlix::PaperCatalogSlot, orlix::kPaperCatalogSlotCount>& paperCatalog() { return paper_catalog_; }
  // Sets a slot's value (cut to its room); false for an index out of range.
  bool SetPaperCatalogValue(std::size_t index, std::wstring value);
  orlix::WatermarkList& watermarks() { return watermarks_; }

  // The orientation recorded at set-up (1 to 4).
  int orientation() const { return orientation_; }
  void setOrientation(int orientation) { orientation_ = orientation; }
  // The page format's current orientation (portrait when there is none).
  int GetPageOrientationFromOS() const;

  // Two-way communication with the server. Held here until the remembered
  // printer addresses keep it per queue.
  bool isBIDIEnabled() const { return bidi_; }
  bool SetIPAddressEnabled(bool enabled) {
    bidi_ = enabled;
    return true;
  }

  PMPrintSettings printSettings() const { return print_settings_; }
  void setPrintSettings(PMPrintSettings settings) { print_settings_ = settings; }
  PMPrintSession printSession() const { return session_; }
  void setPrintSession(PMPrintSession session) { session_ = session; }
  PMPageFormat pageFormat() const { return page_format_; }
  void setPageFormat(PMPageFormat format) { page_format_ = format; }

 private:
  KAVPPD* model_;  // not owned
  std::string queue_name_;
  bool custom_page_size_ = false;
  int copies_ = 1;
  orlix::WideKeyValueList mixed_media_{orlix::kMixedMediaListCapacity};
  orlix::WideKeyValueList pad_cover_{orlix::kSmallServerListCapacity};
  orlix::WideKeyValueList cover_page_{orlix::kSmallServerListCapacity};
  orlix::WideKeyValueList slip_sheet_{orlix::kSmallServerListCapacity};
  int orientation_ = 1;
  std::array<orlix::PaperCatalogSlot, orlix::kPaperCatalogSlotCount> paper_catalog_;
  orlix::WatermarkList watermarks_;
  PMPrintSettings print_settings_ = nullptr;  // not owned
  PMPrintSession session_ = nullptr;          // not owned
  PMPageFormat page_format_ = nullptr;        // not owned
  bool bidi_ = false;
};
