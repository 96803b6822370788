// Byte-order repair of small numeric items read with Get(..., fix = true).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

#include "settings/settings.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes 1, 2, 3 and so on, all distinct, so any reordering shows in the comparison.
Bytes Pattern(int size) {
  Bytes bytes(static_cast<std::size_t>(size));
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
  return bytes;
}

// What a foreign-order repair makes of Pattern(size).
Bytes Repaired(int size) {
  Bytes bytes = Pattern(size);
  // Whole 2- and 4-byte items are reversed. A 70-byte item has its first 2 bytes and its next 4
  // bytes reversed separately, giving 2,1,6,5,4,3,7,...
  if (size == 2 || size == 4) std::reverse(bytes.begin(), bytes.end());
  if (size == 70) {
    std::reverse(bytes.begin(), bytes.begin() + 2);
    std::reverse(bytes.begin() + 2, bytes.begin() + 6);
  }
  return bytes;
}

// Gives the value as a host of the other byte order would have stored it. With an 8-byte
// little-endian long, Swapped(2) is 0x0200000000000000.
long Swapped(long value) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(&value);
  std::reverse(bytes, bytes + sizeof value);
  return value;
}

struct FormatCase {
  const char* name;
  std::optional<Bytes> format_item;  // tag 3000 id 3002
  bool foreign;
};

// The host-order bytes of a long, the same form Add stores for it.
Bytes LongBytes(long value) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
  return Bytes(bytes, bytes + sizeof value);
}

TEST(SettingsByteOrder, RepairFollowsTheFormatItemAndTheItemSize) {
  // Only format 10001 and a byte-swapped page count mark the collection as foreign. An absent
  // item, 1, 10000, and a 4-byte format item leave items as stored.
  const FormatCase formats[] = {
      {"no format item", std::nullopt, false},
      {"format 1", LongBytes(1), false},
      {"format 10000", LongBytes(10000), false},
      {"format 10001", LongBytes(10001), true},
      {"two pages written in the other order", LongBytes(Swapped(2)), true},
      {"format item of the wrong size", Bytes{0xFF, 0xFF, 0xFF, 0x7F}, false},
  };
  for (const FormatCase& format : formats) {
    Settings settings;
    if (format.format_item) {
      settings.Add(orlix::kSettingsFormatTag, orlix::kSettingsFormatId, format.format_item->data(),
                   static_cast<int>(format.format_item->size()));
    }
    for (int size : {2, 4, 70, 8, 1, 3}) {
      SCOPED_TRACE(testing::Message() << format.name << ", " << size << "-byte item");
      const Bytes stored = Pattern(size);
      settings.Add(42, size, stored.data(), size);
      // With fix set, sizes other than 2, 4 and 70 return kSettingsNoCollection even though the
      // item exists, yet the stored bytes still come back unchanged.
      const bool repairable = size == 2 || size == 4 || size == 70;

      Bytes read(static_cast<std::size_t>(size));
      // The size is passed in and out; here it must come back equal to the item size.
      int read_size = size;
      EXPECT_EQ(settings.Get(42, size, read.data(), read_size, true),
                repairable ? orlix::kSettingsOk : orlix::kSettingsNoCollection);
      EXPECT_EQ(read_size, size);
      EXPECT_EQ(read, format.foreign && repairable ? Repaired(size) : stored);

      // Without fix, or when only the size is asked for, nothing is repaired.
      read_size = size;
      EXPECT_EQ(settings.Get(42, size, read.data(), read_size, false), orlix::kSettingsOk);
      EXPECT_EQ(read, stored);
      // A null buffer asks only for the size, so no repair status is reported.
      EXPECT_EQ(settings.Get(42, size, nullptr, read_size, true), orlix::kSettingsOk);
    }
  }
}

TEST(SettingsByteOrder, FourByteFlagWrittenInTheOtherOrderReadsBackRight) {
  Settings settings;
  // A swapped page count of 3 marks the collection as written in the other byte order.
  const long pages = Swapped(3);
  settings.Add(orlix::kSettingsFormatTag, orlix::kSettingsFormatId, &pages, sizeof pages);
  // Swapping the four bytes of 0x01000000 gives 1, which is what the repaired read must return.
  const std::int32_t visible = static_cast<std::int32_t>(0x01000000);  // 1, other order
  settings.Add(orlix::SettingsTag("isVs"), 3001, &visible, sizeof visible);

  std::int32_t value = 0;
  int size = sizeof value;
  ASSERT_EQ(settings.Get(orlix::SettingsTag("isVs"), 3001, &value, size, true), orlix::kSettingsOk);
  EXPECT_EQ(value, 1);
}

}  // namespace
