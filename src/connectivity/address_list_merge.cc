/*
 * Merges three copies of a flat address list record by record. Each list is cut after every end
 * marker. A record whose fourth element is "2" and whose blocks all parse is split into its four
 * head elements and its id-tagged blocks; any other record stays opaque and is only ever used
 * whole. Records are matched by lower-cased name: unchanged ones come from theirs, changed ones
 * are joined piece by piece, and ones only mine has follow.
 */
#include "connectivity/address_list_merge.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "connectivity/kav_tandem_printer_plist.h"

namespace orlix {
namespace {

// One record: its name (the key, compared without case), the four head
// elements of a version "2" record and its blocks by id; or, for anything
// else, its elements as they stand.
struct Record {
  // Empty when the first element is not a string, so all such records share one key.
  std::string key;
  // Cleared only once every block parsed; while true, head and blocks may be partial and only
  // whole counts.
  bool opaque = true;
  PlistArray whole;
  PlistArray head;
  std::vector<std::pair<int, PlistArray>> blocks;  // header and lines, in order
};

std::string Lower(std::string text) {
  // The cast to unsigned char keeps bytes above 127 within what std::tolower accepts.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool IsEnd(const PlistValue& value) {
  const std::string* text = value.AsString();
  return text != nullptr && *text == kTandemRecordEnd;
}

// "id:count" with both numbers, count 0 or more.
std::optional<std::pair<int, int>> BlockHeader(const PlistValue& value) {
  const std::string* text = value.AsString();
  if (text == nullptr) return std::nullopt;
  const std::size_t colon = text->find(':');
  if (colon == std::string::npos) return std::nullopt;
  int id = 0, count = 0;
  const char* begin = text->data();
  const char* end = begin + text->size();
  auto a = std::from_chars(begin, begin + colon, id);
  auto b = std::from_chars(begin + colon + 1, end, count);
  // Each number must fill its side of the colon exactly: "7:2" gives (7, 2), while "7:", " 7:2",
  // "7:2x" and "7:-1" give nothing.
  if (a.ec != std::errc() || a.ptr != begin + colon || b.ec != std::errc() || b.ptr != end || count < 0)
    return std::nullopt;
  return std::make_pair(id, count);
}

Record ParseRecord(PlistArray elements) {
  Record record;
  if (!elements.empty() && elements[0].AsString() != nullptr) record.key = Lower(*elements[0].AsString());
  record.whole = elements;
  const std::string* version = elements.size() >= 5 ? elements[3].AsString() : nullptr;
  if (version == nullptr || *version != "2" || !IsEnd(elements.back())) return record;
  record.head.assign(elements.begin(), elements.begin() + 4);
  std::size_t at = 4;
  const std::size_t end = elements.size() - 1;
  while (at < end) {
    const auto header = BlockHeader(elements[at]);
    // The lines must end by the end marker's index: for [P, addr, true, "2", "7:2", a, b, end], 4
    // + 1 + 2 = 7 equals end, so the block fits and the walk stops.
    if (!header || at + 1 + static_cast<std::size_t>(header->second) > end) return record;
    PlistArray block(elements.begin() + static_cast<std::ptrdiff_t>(at),
                     elements.begin() + static_cast<std::ptrdiff_t>(at + 1 + header->second));
    record.blocks.emplace_back(header->first, std::move(block));
    at += 1 + static_cast<std::size_t>(header->second);
  }
  record.opaque = false;
  return record;
}

std::vector<Record> SplitRecords(const PlistArray& list) {
  std::vector<Record> records;
  PlistArray current;
  for (const PlistValue& value : list) {
    current.push_back(value);
    if (IsEnd(value)) records.push_back(ParseRecord(std::move(current))), current.clear();
  }
  // Elements after the last end marker form one more record, which stays opaque.
  if (!current.empty()) records.push_back(ParseRecord(std::move(current)));
  return records;
}

const Record* FindRecord(const std::vector<Record>& records, const std::string& key) {
  for (const Record& r : records)
    if (r.key == key) return &r;
  return nullptr;
}

const PlistArray* FindBlock(const Record* record, int id) {
  if (record == nullptr) return nullptr;
  for (const auto& [blockId, block] : record->blocks)
    if (blockId == id) return &block;
  return nullptr;
}

bool SameBlock(const PlistArray* a, const PlistArray* b) {
  // Two missing blocks count as equal; one missing and one present do not.
  if (a == nullptr || b == nullptr) return a == b;
  return *a == *b;
}

bool SameRecord(const Record* a, const Record* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->whole == b->whole;
}

// A record both this user and someone else may have changed.
PlistArray JoinRecord(const Record* base, const Record& mine, const Record* theirs) {
  // A block-wise join needs parsed records on every side present; otherwise this user's record is
  // taken whole.
  if (mine.opaque || theirs == nullptr || theirs->opaque || (base != nullptr && base->opaque)) return mine.whole;
  const bool headChanged = base == nullptr || mine.head != base->head;
  PlistArray out = headChanged ? mine.head : theirs->head;
  std::vector<int> ids;
  for (const auto& [id, block] : mine.blocks) ids.push_back(id);
  for (const auto& [id, block] : theirs->blocks)
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  for (int id : ids) {
    const PlistArray* mineBlock = FindBlock(&mine, id);
    // Where mine left a block as in base, theirs decides, so a block theirs removed stays out;
    // otherwise mine's block, or its removal, wins.
    const PlistArray* chosen = SameBlock(mineBlock, FindBlock(base, id)) ? FindBlock(theirs, id) : mineBlock;
    if (chosen != nullptr) out.insert(out.end(), chosen->begin(), chosen->end());
  }
  out.emplace_back(kTandemRecordEnd);
  return out;
}

}  // namespace

PlistArray MergeAddressLists(const PlistArray& base, const PlistArray& mine, const PlistArray& theirs) {
  const std::vector<Record> baseRecords = SplitRecords(base);
  const std::vector<Record> mineRecords = SplitRecords(mine);
  const std::vector<Record> theirRecords = SplitRecords(theirs);
  PlistArray out;
  auto append = [&out](const PlistArray& elements) { out.insert(out.end(), elements.begin(), elements.end()); };
  for (const Record& their : theirRecords) {
    const Record* mineRecord = FindRecord(mineRecords, their.key);
    const Record* baseRecord = FindRecord(baseRecords, their.key);
    // Both missing means the record is new in theirs; both equal means it is untouched here.
    if (SameRecord(mineRecord, baseRecord)) {
      append(their.whole);  // untouched here: theirs stands
    } else if (mineRecord != nullptr) {
      append(JoinRecord(baseRecord, *mineRecord, &their));
    } else if (!SameRecord(&their, baseRecord)) {
      append(their.whole);  // removed here, changed there: keep their change
    }
  }
  for (const Record& mineRecord : mineRecords) {
    if (FindRecord(theirRecords, mineRecord.key) != nullptr) continue;
    const Record* baseRecord = FindRecord(baseRecords, mineRecord.key);
    // Gone there but untouched here: someone removed it.
    if (baseRecord != nullptr && SameRecord(&mineRecord, baseRecord)) continue;
    // New here, or changed here while removed there.
    append(mineRecord.whole);
  }
  return out;
}

}  // namespace orlix
