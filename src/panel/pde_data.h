// PDEData: what the panel keeps beside the option model for one dialog: the
// host objects, the server-supplied settings that have no PPD control, the
// paper-catalog slots, the watermark list and the two-way flag. At print
// time it writes the job's feature code into the job ticket.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jobticket/kav_watermark.h"
#include "host/host_calls.h"
#include "panel/ppd_tree.h"
#include "panel/printer_address_book.h"

class KAVJobTicket;
class KAVPPD;
class PPDXControl;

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
  // Sets the number of entries, cut to the capacity; new entries are empty.
  void SetCount(std::size_t count) { entries_.resize(count < capacity_ ? count : capacity_); }
  WideKeyValue& At(std::size_t index) { return entries_.at(index); }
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

// Whether the entry for `keyword` (its "*" and what precedes it dropped) in
// the `open`...`close` list of the customization text's UI-Modification
// section carries `marker` before its "/>".
bool DMTListMarks(const char* text, const char* keyword, std::string_view open, std::string_view close,
                  std::string_view marker);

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

  // --- The remembered printer address (per queue, in the address list) ---

  // The queue's remembered address; when the queue has none (first launch)
  // the host name of its device URI. `bidi` (when not null) receives the
  // two-way flag, false without an entry.
  std::string GetTandemPrinterAddress(bool* bidi = nullptr);
  // Adds or replaces the queue's entry and saves the list; false when
  // either step fails.
  bool SetTandemPrinterAddress(const std::string& address, bool bidi);
  // A fresh list from storage, dropping unsaved changes.
  void ResetTandemPrinterList();
  // The entry's two-way flag; false without an entry.
  bool isBIDIEnabled();
  // Sets the entry's flag and saves; without a queue name answers `enabled`.
  bool SetIPAddressEnabled(bool enabled);
  bool isFirstLaunch() const { return first_launch_; }
  // The host name of the current printer's device URI; "" without a
  // printer, URI, or for AppleTalk and Bonjour connections.
  std::string GetPrinterAddress() const;
  orlix::PrinterAddressBook* addressBook() { return address_book_.get(); }

  // --- Host values ---
  int GetNumCopiesFromOS() const;
  // The host's tray keyword, at most size - 1 bytes; the buffer is emptied
  // first; nothing for a null buffer or a size below 1.
  void GetPrimayPaperFeedFromOS(char* buffer, std::size_t size) const;
  std::string GetPrimayPaperFeedFromOS() const;

  // --- What may appear on the quick-access panel ---
  bool IsValidBasicPanelControl(PPDXControl* control);
  // Whether the control may be a shortcut: it may appear on the panel and
  // the pane has a widget for its kind (job note, Boolean, popup). Every
  // shortcut list (the PPD's own, a stored one, the dialog's defaults and
  // what its OK keeps) goes through this, so the pane, the dialog and the
  // command line agree; a range such as copies is never a shortcut.
  bool MayBeShortcut(PPDXControl* control);
  static bool isBidiKeyword(const char* keyword);
  static bool isExpertChromataControl(const char* keyword);
  static bool isSpecialChromataControl(const char* keyword);

  // Where the private PPD copy lies.
  const std::string& ppdCopyPath() const { return ppd_copy_path_; }
  // The private copy, made again (from the model's file, else the
  // printer's current PPD) when it is no longer there; the path is kept.
  // Empty when no copy can be had.
  const std::string& EnsurePPDCopy();

  // --- Settings without a PPD control (stored in the print settings) ---
  void SaveNonPSSettings();
  void RestoreNonPSSettings();
  bool SaveWatermarksToPreferences();
  bool GetWatermarksFromPreferences();
  bool SetPPDShortcuts(const orlix::PPDTree& tree);
  bool GetPPDShortcuts(orlix::PPDTree& tree);
  // Resets the four paper-catalog slots to their initial keys and "-1".
  void ResetPaperCatalog();

  // --- The administrator's customization ---
  bool dmtHides(const char* keyword) const;
  bool dmtLocks(const char* keyword) const;
  bool dmtSetNonPPDKeys();
  bool fetchHiddenKeysFromDMTXML(std::vector<std::string>* keys) const;

  // The bundle folder the panel was created from.
  const std::string& bundlePath() const { return bundle_path_; }
  void setBundlePath(std::string path) { bundle_path_ = std::move(path); }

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
  std::unique_ptr<orlix::PrinterAddressBook> address_book_;
  std::string remembered_address_;
  bool first_launch_ = false;
  std::string ppd_copy_path_;
  std::string bundle_path_;
  int curve_adjust_ = -1;  // whether the model has "*VXCurveAdjust"; -1 not looked up
};
