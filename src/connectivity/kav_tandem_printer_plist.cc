// The printer-address list.
#include "connectivity/kav_tandem_printer_plist.h"

#include <unistd.h>

#include "connectivity/address_list_merge.h"
#include "host/host.h"
#include "host/printer.h"
#include "util/file_lock.h"
#include "util/log.h"

#include <strings.h>

#include <charconv>
#include <optional>

#include "serverdata/wide_text.h"

using orlix::PlistArray;
using orlix::PlistValue;

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool IsBoolean(const PlistValue& v) { return v.is_boolean(); }

bool TextIs(const PlistValue& v, std::string_view text) {
  const std::string* s = v.AsString();
  return s != nullptr && *s == text;
}

struct BlockHeader {
  int id = 0;
  int lines = 0;
};

// "id:count" with two decimal numbers.
std::optional<BlockHeader> ParseHeader(const PlistValue& v) {
  const std::string* s = v.AsString();
  if (s == nullptr) return std::nullopt;
  std::size_t colon = s->find(':');
  if (colon == std::string::npos) return std::nullopt;
  BlockHeader h;
  const char* text = s->data();
  auto a = std::from_chars(text, text + colon, h.id);
  auto b = std::from_chars(text + colon + 1, text + s->size(), h.lines);
  if (a.ec != std::errc() || a.ptr != text + colon || b.ec != std::errc() || b.ptr != text + s->size()) {
    return std::nullopt;
  }
  if (h.lines < 0) h.lines = 0;
  return h;
}

std::string ToUtf8Line(const std::string& line) {
  if (orlix::Utf8ToWide(line)) return line;
  return orlix::WideToUtf8(orlix::Utf8ToWideLossy(line));
}

}  // namespace

KAVTandemPrinterPList::KAVTandemPrinterPList() : PropertyListFile(kTandemPrinterListPath, true, 0) {
  if (list_ && list_->AsArray() != nullptr) working_ = *list_->AsArray();
  read_ = working_;
  usable_ = true;
}

KAVTandemPrinterPList::KAVTandemPrinterPList(PlistArray elements)
    : working_(std::move(elements)) {
  usable_ = true;
}

bool KAVTandemPrinterPList::IsRecordStart(std::size_t p) const {
  // The two-way flag is the only boolean of the list, a record's third
  // element: a name, an address that is no boolean, the flag.
  return p + 2 < working_.size() && working_[p].AsString() != nullptr && !IsBoolean(working_[p + 1]) &&
         IsBoolean(working_[p + 2]);
}

bool KAVTandemPrinterPList::HasVersion(std::size_t record) const {
  return record + 3 < working_.size() && !IsRecordStart(record + 3);
}

std::size_t KAVTandemPrinterPList::NextRecordStart(std::size_t from) const {
  for (std::size_t p = from; p < working_.size(); ++p)
    if (IsRecordStart(p)) return p;
  return working_.size();
}

std::size_t KAVTandemPrinterPList::Exists(std::string_view name, bool* found) const {
  if (found != nullptr) *found = false;
  // Names are compared at record starts only: an address, a version or a
  // block line that happens to equal a printer's name is no record. Each
  // record ends where the next one starts, so a damaged record (a wrong
  // count, a missing end marker) never hides the records after it.
  for (std::size_t r = NextRecordStart(0); r < working_.size(); r = NextRecordStart(r + 3)) {
    const std::string* s = working_[r].AsString();
    if (s->size() == name.size() && strncasecmp(s->c_str(), std::string(name).c_str(), s->size()) == 0) {
      if (found != nullptr) *found = true;
      return r;
    }
  }
  return 0;
}

std::string KAVTandemPrinterPList::Find(std::string_view name) const {
  bool found = false;
  std::size_t r = Exists(name, &found);
  if (!found) return {};
  const std::string* address = working_[r + 1].AsString();
  return address != nullptr ? *address : std::string();
}

bool KAVTandemPrinterPList::getIPEnabled(std::string_view name) const {
  bool found = false;
  std::size_t r = Exists(name, &found);
  if (!found || r + 2 >= working_.size()) return false;
  const bool* flag = working_[r + 2].AsBoolean();
  return flag != nullptr && *flag;
}

bool KAVTandemPrinterPList::setIPEnabled(std::string_view name, bool enabled) {
  bool found = false;
  std::size_t r = Exists(name, &found);
  if (!found) return false;
  if (r + 2 >= working_.size()) working_.resize(r + 3);
  working_[r + 2] = PlistValue(enabled);
  modified_ = true;
  return true;
}

bool KAVTandemPrinterPList::Add(std::string_view name, std::string_view address, bool ipEnabled) {
  modified_ = true;
  bool found = false;
  std::size_t r = Exists(name, &found);
  if (!found) {
    working_.emplace_back(std::string(name));
    working_.emplace_back(std::string(address));
    working_.emplace_back(ipEnabled);
    working_.emplace_back("2");
    working_.emplace_back(kTandemRecordEnd);
    return true;
  }
  working_[r + 1] = PlistValue(std::string(address));
  working_[r + 2] = PlistValue(ipEnabled);
  if (!HasVersion(r)) {
    working_.insert(working_.begin() + static_cast<std::ptrdiff_t>(r + 3), {PlistValue("2"), PlistValue(kTandemRecordEnd)});
  } else if (TextIs(working_[r + 3], "0") || TextIs(working_[r + 3], "1")) {
    // The old payload (one element, or a count, its strings and one more)
    // goes, up to the next record whatever its count claims.
    std::size_t next = NextRecordStart(r + 3);
    working_.erase(working_.begin() + static_cast<std::ptrdiff_t>(r + 4),
                   working_.begin() + static_cast<std::ptrdiff_t>(next));
    working_[r + 3] = PlistValue("2");
    working_.insert(working_.begin() + static_cast<std::ptrdiff_t>(r + 4), PlistValue(kTandemRecordEnd));
  }
  return true;
}

std::size_t KAVTandemPrinterPList::RecordEnd(std::size_t record) const {
  std::size_t next = NextRecordStart(record + 3);
  for (std::size_t p = record + 4; p < next; ++p) {
    if (TextIs(working_[p], kTandemRecordEnd)) return p;
  }
  return next;
}

std::size_t KAVTandemPrinterPList::FindBlock(std::size_t record, int blockId) const {
  std::size_t end = RecordEnd(record);
  for (std::size_t p = record + 4; p < end;) {
    std::optional<BlockHeader> header = ParseHeader(working_[p]);
    if (!header) return kNone;  // not a block: the record is damaged here
    if (header->id == blockId) return p;
    p += 1 + static_cast<std::size_t>(header->lines);
  }
  return kNone;
}

bool KAVTandemPrinterPList::AddDataBlob(std::string_view name, int lineCount, int blockId,
                                        const std::vector<std::string>& lines) {
  bool found = false;
  std::size_t r = Exists(name, &found);
  if (!found) return true;
  if (!HasVersion(r)) return true;  // no version element to insert after
  if (std::size_t old = FindBlock(r, blockId); old != kNone) {
    std::size_t count = static_cast<std::size_t>(ParseHeader(working_[old])->lines);
    std::size_t last = std::min(RecordEnd(r), old + 1 + count);
    working_.erase(working_.begin() + static_cast<std::ptrdiff_t>(old),
                   working_.begin() + static_cast<std::ptrdiff_t>(last));
  }
  std::size_t stored = lineCount < 0 ? 0 : std::min(static_cast<std::size_t>(lineCount), lines.size());
  PlistArray block;
  block.emplace_back(std::to_string(blockId) + ":" + std::to_string(stored));
  for (std::size_t i = 0; i < stored; ++i) block.emplace_back(ToUtf8Line(lines[i]));
  working_.insert(working_.begin() + static_cast<std::ptrdiff_t>(r + 4), block.begin(), block.end());
  modified_ = true;
  return true;
}

bool KAVTandemPrinterPList::GetDataBlob(std::string_view name, int blockId, std::vector<std::string>* out) const {
  bool found = false;
  std::size_t r = Exists(name, &found);
  if (!found || !HasVersion(r)) return false;
  if (TextIs(working_[r + 3], "0") || TextIs(working_[r + 3], "1")) return false;
  std::size_t header = FindBlock(r, blockId);
  if (header == kNone) return false;
  std::size_t count = static_cast<std::size_t>(ParseHeader(working_[header])->lines);
  std::size_t end = std::min(RecordEnd(r), header + 1 + count);
  for (std::size_t p = header + 1; p < end && out != nullptr; ++p) {
    const std::string* line = working_[p].AsString();
    out->push_back(line != nullptr ? *line : std::string());
  }
  return true;
}

bool KAVTandemPrinterPList::Save() {
  // Nothing of ours to store: the queue holds the list as we read it (or as
  // we last stored it), and other users' changes are theirs to store. Each
  // store is a command job through the queue that the prints wait behind.
  if (working_ == read_) return true;
  // The users of a queue take turns: from reading what the queue holds to
  // the queue having stored the joined list, nobody else stores. A lock held
  // too long (a stuck client) is waited for a few seconds only.
  orlix::Printer* printer = orlix::CurrentHost().GetPrinter();
  const std::string lockPath = printer != nullptr ? orlix::AddressListLockPath(printer->Name()) : std::string();
  const orlix::FileLock turn(lockPath, std::chrono::seconds(10));
  if (!turn.held() && !lockPath.empty() && ::access(lockPath.c_str(), F_OK) == 0)
    orlix::LogLine(orlix::LogLevel::kWarning, "the address list is stored without its lock: " + lockPath);
  // Other users of the queue may have stored the list since it was read:
  // their changes stay, ours go on top.
  if (std::optional<PlistValue> stored = ReadStoredList(); stored && stored->AsArray() != nullptr)
    working_ = orlix::MergeAddressLists(read_, working_, *stored->AsArray());
  if (!PropertyListFile::Save(PlistValue(working_))) return false;
  read_ = working_;
  return true;
}
