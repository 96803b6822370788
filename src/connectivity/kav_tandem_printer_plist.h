// KAVTandemPrinterPList: the remembered print-server address of each
// printer, whether two-way communication is on for it, and blocks of saved
// panel data, all in one flat property-list array shared by all printers.
//
// A record: name, address, two-way flag (boolean), format version ("2"),
// data blocks (header "id:count" then count strings), end marker.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "connectivity/property_list_file.h"

inline constexpr char kTandemPrinterListPath[] = "/Library/Preferences/KAV.TandemPrinterV2.plist";
inline constexpr char kTandemRecordEnd[] = "----- Data End -----";

class KAVTandemPrinterPList : public PropertyListFile {
 public:
  KAVTandemPrinterPList();
  // A list over `elements`, without storage behind it (tests, tools); saving
  // it still sends the command job on releases other than 6.
  explicit KAVTandemPrinterPList(orlix::PlistArray elements);

  // Index of the record named `name` (any case). Only record starts count: a
  // string followed by an element that is not a boolean and then by the
  // two-way flag (the list's only booleans). *found false (and 0) when there
  // is none.
  std::size_t Exists(std::string_view name, bool* found) const;
  // The record's address; empty when there is no record.
  std::string Find(std::string_view name) const;
  bool getIPEnabled(std::string_view name) const;
  bool setIPEnabled(std::string_view name, bool enabled);
  // Creates the record, or updates its address and flag (bringing a version
  // "0" or "1" record up to version "2"; its old payload ends where the next
  // record starts, whatever its count says). Always true.
  bool Add(std::string_view name, std::string_view address, bool ipEnabled);
  // Replaces data block `blockId` of the record with `lines` (UTF-8; bytes
  // that are not UTF-8 become U+FFFD, so the block keeps its line count).
  // Nothing (true) when there is no record.
  bool AddDataBlob(std::string_view name, int lineCount, int blockId, const std::vector<std::string>& lines);
  // Appends block `blockId`'s lines to `out`; false without a record, for a
  // version "0" or "1" record, or when the record has no such block.
  bool GetDataBlob(std::string_view name, int blockId, std::vector<std::string>* out) const;
  // Saves the working array, joined with what the queue stores now: the
  // records and blocks changed here since the list was read win, the rest
  // is the queue's (MergeAddressLists). Sends nothing (true) when nothing
  // changed here since the list was read or last saved.
  bool Save();

  const orlix::PlistArray& Elements() const { return working_; }
  bool IsModified() const { return modified_; }
  bool IsUsable() const { return usable_; }

 private:
  // Position of the header of block `blockId` in the record at `record`
  // (walking the record's blocks), or npos.
  std::size_t FindBlock(std::size_t record, int blockId) const;
  // The record's end marker, or the start of the next record when the
  // marker is missing.
  std::size_t RecordEnd(std::size_t record) const;
  // Whether a record starts at `p`; the first record start at or after
  // `from` (the list's size when none).
  bool IsRecordStart(std::size_t p) const;
  std::size_t NextRecordStart(std::size_t from) const;
  // Whether the record has a version element (and not the next record's
  // name) after its flag.
  bool HasVersion(std::size_t record) const;

  orlix::PlistArray working_;
  orlix::PlistArray read_;  // the list as read or last saved
  bool modified_ = false;
  bool usable_ = false;
};
