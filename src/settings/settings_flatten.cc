// Flattened form of a settings collection, version 1.
//
// Every multi-byte field of the frame is big-endian, so a flattened
// collection reads the same on any host; item data is stored byte for byte
// as it was added (numbers inside it keep the writer's byte order, which is
// what Settings::Get's byte-order repair is for).
//
//   offset  size  field
//   0       4     magic "OXSC" (0x4F 0x58 0x53 0x43)
//   4       2     layout version, 1
//   6       2     reserved, 0
//   8       4     item count N
//   12            N items, in insertion order, each:
//                   4  tag (unsigned)
//                   4  id (signed, two's complement)
//                   4  attributes
//                   4  data length L (at most 2^31 - 1)
//                   L  data bytes
//   end - 4 4     CRC-32 (zlib's) of every byte before it
//
// Reading checks, in this order: the size is at least the 16 bytes of an empty
// collection and at most kSettingsMaxFlattenedSize; the magic; the version
// (another version gives kSettingsUnsupportedVersion); the reserved field; the
// CRC; then every count and length against the bytes that remain, no
// duplicate (tag, id), and no bytes between the last item and the CRC.
// A later layout keeps the magic and the version field where they are.
#include "settings/settings_flatten.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_set>

#include "settings/settings_status.h"
#include "util/log.h"

namespace orlix {
namespace {

constexpr std::uint8_t kMagic[4] = {'O', 'X', 'S', 'C'};
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kItemHeaderSize = 16;
constexpr std::size_t kTrailerSize = 4;

// Big-endian writer into a buffer sized beforehand.
class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}

  void U16(std::uint16_t value) {
    out_[offset_++] = static_cast<std::uint8_t>(value >> 8);
    out_[offset_++] = static_cast<std::uint8_t>(value);
  }
  void U32(std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out_[offset_++] = static_cast<std::uint8_t>(value >> shift);
  }
  void Bytes(std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), out_.begin() + static_cast<std::ptrdiff_t>(offset_));
    offset_ += bytes.size();
  }
  std::size_t Offset() const { return offset_; }

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t offset_ = 0;
};

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most a uInt per call.
  while (!bytes.empty()) {
    const std::size_t chunk = std::min<std::size_t>(bytes.size(), 1u << 30);
    crc = crc32(crc, bytes.data(), static_cast<uInt>(chunk));
    bytes = bytes.subspan(chunk);
  }
  return static_cast<std::uint32_t>(crc);
}

// Bounds-checked big-endian reader over the flattened bytes.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Remaining() const { return bytes_.size() - offset_; }

  bool U16(std::uint16_t& value) {
    if (Remaining() < 2) return false;
    value = static_cast<std::uint16_t>((bytes_[offset_] << 8) | bytes_[offset_ + 1]);
    offset_ += 2;
    return true;
  }

  bool U32(std::uint32_t& value) {
    if (Remaining() < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | bytes_[offset_ + i];
    offset_ += 4;
    return true;
  }

  bool Bytes(std::size_t count, std::span<const std::uint8_t>& out) {
    if (Remaining() < count) return false;
    out = bytes_.subspan(offset_, count);
    offset_ += count;
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

int Reject(std::vector<SettingsItem>& items, int status, const std::string& why) {
  items.clear();
  LogLine(LogLevel::kWarning, "settings: flattened collection refused: " + why);
  return status;
}

}  // namespace

int FlattenSettingsItems(const std::vector<SettingsItem>& items, std::vector<std::uint8_t>& out) {
  out.clear();
  std::size_t total = kHeaderSize + kTrailerSize;
  for (const SettingsItem& item : items) {
    total += kItemHeaderSize + item.data.size();
    // Never write what the reading side would refuse.
    if (total > kSettingsMaxFlattenedSize) return kSettingsTooLarge;
  }
  out.resize(total);
  Writer writer(out);
  writer.Bytes(kMagic);
  writer.U16(kSettingsFlattenVersion);
  writer.U16(0);
  writer.U32(static_cast<std::uint32_t>(items.size()));
  for (const SettingsItem& item : items) {
    writer.U32(item.tag);
    writer.U32(static_cast<std::uint32_t>(item.id));
    writer.U32(item.attributes);
    writer.U32(static_cast<std::uint32_t>(item.data.size()));
    writer.Bytes(item.data);
  }
  writer.U32(Crc32(std::span<const std::uint8_t>(out).first(writer.Offset())));
  return kSettingsOk;
}

int UnflattenSettingsItems(std::span<const std::uint8_t> bytes, std::vector<SettingsItem>& items) {
  items.clear();
  if (bytes.size() < kHeaderSize + kTrailerSize) {
    return Reject(items, kSettingsBadFlattenedData, "truncated header");
  }
  if (bytes.size() > kSettingsMaxFlattenedSize) {
    return Reject(items, kSettingsTooLarge, std::to_string(bytes.size()) + " bytes");
  }
  if (!std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
    return Reject(items, kSettingsBadFlattenedData, "not a flattened collection");
  }
  Reader header(bytes.subspan(4));
  std::uint16_t version = 0;
  std::uint16_t reserved = 0;
  header.U16(version);
  header.U16(reserved);
  if (version != kSettingsFlattenVersion) {
    return Reject(items, kSettingsUnsupportedVersion, "layout version " + std::to_string(version));
  }
  if (reserved != 0) return Reject(items, kSettingsBadFlattenedData, "reserved field set");

  const std::span<const std::uint8_t> body = bytes.first(bytes.size() - kTrailerSize);
  std::uint32_t stored_crc = 0;
  Reader(bytes.last(kTrailerSize)).U32(stored_crc);
  if (Crc32(body) != stored_crc) return Reject(items, kSettingsBadFlattenedData, "checksum mismatch");

  Reader reader(body.subspan(8));
  std::uint32_t count = 0;
  reader.U32(count);
  // Each item takes at least its 16-byte header: a larger count cannot be
  // honest, and must not size an allocation.
  if (count > reader.Remaining() / kItemHeaderSize) {
    return Reject(items, kSettingsBadFlattenedData, "item count " + std::to_string(count));
  }
  items.reserve(count);
  std::unordered_set<std::uint64_t> seen;
  seen.reserve(count);
  for (std::uint32_t n = 0; n < count; ++n) {
    SettingsItem item;
    std::uint32_t id = 0;
    std::uint32_t length = 0;
    std::span<const std::uint8_t> data;
    if (!reader.U32(item.tag) || !reader.U32(id) || !reader.U32(item.attributes) ||
        !reader.U32(length)) {
      return Reject(items, kSettingsBadFlattenedData, "truncated item " + std::to_string(n));
    }
    if (length > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
      return Reject(items, kSettingsTooLarge, "item of " + std::to_string(length) + " bytes");
    }
    if (!reader.Bytes(length, data)) {
      return Reject(items, kSettingsBadFlattenedData, "item " + std::to_string(n) + " overruns");
    }
    item.id = static_cast<std::int32_t>(id);
    if (!seen.insert((std::uint64_t{item.tag} << 32) | id).second) {
      return Reject(items, kSettingsBadFlattenedData,
                    "duplicate item " + std::to_string(item.tag) + "/" + std::to_string(item.id));
    }
    item.data.assign(data.begin(), data.end());
    items.push_back(std::move(item));
  }
  if (reader.Remaining() != 0) {
    return Reject(items, kSettingsBadFlattenedData, "trailing bytes after the last item");
  }
  return kSettingsOk;
}

}  // namespace orlix
