// The flattened form: exact layout, round trips, and damaged input of every
// kind failing with a status without reading out of bounds (run it under the
// sanitizers: scripts/test --sanitize).
#include "settings/settings_flatten.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model_like_settings.h"
#include "settings/settings.h"
#include "util/log.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using orlix::kSettingsOk;

void PutU32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Rewrites the trailing checksum so that a test reaches the structural checks.
void RefreshCrc(Bytes& bytes) {
  if (bytes.size() < 4) return;
  bytes.resize(bytes.size() - 4);
  PutU32(bytes, static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size()))));
}

Bytes Flattened(const Settings& source) {
  Settings copy(source);
  Bytes bytes;
  EXPECT_EQ(copy.GetSettingsHandle(bytes), kSettingsOk);
  return bytes;
}

TEST(SettingsFlatten, EmptyCollectionIsHeaderAndChecksum) {
  Settings empty;
  EXPECT_EQ(Flattened(empty), (Bytes{'O', 'X', 'S', 'C', 0, 1, 0, 0, 0, 0, 0, 0,  //
                                     0xE8, 0x14, 0xDB, 0xB2}));
}

TEST(SettingsFlatten, ItemsAreWrittenInOrderWithBigEndianFrames) {
  Settings settings;
  settings.Add(orlix::SettingsTag("KyWd"), -2, "*A", 2);
  settings.Add(1000, 1001, nullptr, 0);
  settings.Lock(1000, 1001);

  Bytes expected = {'O', 'X', 'S', 'C', 0, 1, 0, 0, 0, 0, 0, 2};
  Bytes items = {'K', 'y', 'W', 'd', 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0, 2, '*', 'A',
                 0, 0, 0x03, 0xE8, 0, 0, 0x03, 0xE9, 0x80, 0, 0, 0, 0, 0, 0, 0};
  expected.insert(expected.end(), items.begin(), items.end());
  expected.resize(expected.size() + 4);
  RefreshCrc(expected);
  EXPECT_EQ(Flattened(settings), expected);
}

TEST(SettingsFlatten, RoundTripKeepsTagsIdsAttributesBytesAndOrder) {
  const Settings original = orlix_test::ModelLikeSettings();
  const Bytes bytes = Flattened(original);
  Settings restored(&bytes);
  ASSERT_EQ(restored.LastError(), kSettingsOk);
  EXPECT_EQ(restored.Collection()->Items(), original.Collection()->Items());
  EXPECT_EQ(Flattened(restored), bytes);
}

TEST(SettingsFlatten, UnflattenMergesIntoWhatIsThere) {
  orlix::SettingsCollection incoming;
  const std::uint8_t b = 'b', c = 'c';
  incoming.Add(2, 2, {&b, 1});
  incoming.Add(3, 3, {&c, 1});
  incoming.SetAttributes(2, 2, 0x4, true);
  Bytes bytes;
  ASSERT_EQ(incoming.Flatten(bytes), kSettingsOk);

  orlix::SettingsCollection target;
  const std::uint8_t a = 'a', old = 'o';
  target.Add(1, 1, {&a, 1});
  target.Add(2, 2, {&old, 1});
  ASSERT_EQ(target.Unflatten(bytes), kSettingsOk);
  ASSERT_EQ(target.Count(), 3u);
  EXPECT_EQ(target.At(0)->data, Bytes{'a'});
  EXPECT_EQ(*target.At(1), (orlix::SettingsItem{2, 2, 0x4, Bytes{'b'}}));
  EXPECT_EQ(*target.At(2), (orlix::SettingsItem{3, 3, 0, Bytes{'c'}}));

  // A locked item in the way refuses the whole merge.
  orlix::SettingsCollection locked;
  locked.Add(3, 3, {&old, 1});
  locked.SetAttributes(3, 3, orlix::kSettingsLockBit, true);
  const orlix::SettingsCollection before = locked;
  EXPECT_EQ(locked.Unflatten(bytes), orlix::kSettingsItemLocked);
  EXPECT_EQ(locked.Items(), before.Items());
}

struct Damage {
  const char* name;
  std::function<void(Bytes&)> apply;  // on a valid flattened form
  bool refresh_crc;
  int status;
};

// A two-item form: header 0..11, item one at 12 (tag, id, attributes,
// length 2 at 24..27, data 28..29), item two at 30, checksum last.
Bytes TwoItemForm() {
  Settings settings;
  settings.Add(1, 1, "ab", 2);
  settings.Add(2, 2, "cd", 2);
  return Flattened(settings);
}

TEST(SettingsFlatten, DamagedFormsFailWithTheirStatus) {
  using orlix::kSettingsBadFlattenedData;
  auto set_u32 = [](std::size_t at, std::uint32_t value) {
    return [=](Bytes& b) {
      for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    };
  };
  const Damage cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, false, kSettingsBadFlattenedData},
      {"header only", [](Bytes& b) { b.resize(12); }, false, kSettingsBadFlattenedData},
      {"wrong magic", [](Bytes& b) { b[0] = 'X'; }, true, kSettingsBadFlattenedData},
      {"version 2", [](Bytes& b) { b[5] = 2; }, false, orlix::kSettingsUnsupportedVersion},
      {"version 0", [](Bytes& b) { b[5] = 0; }, true, orlix::kSettingsUnsupportedVersion},
      {"reserved field set", [](Bytes& b) { b[7] = 1; }, true, kSettingsBadFlattenedData},
      {"checksum wrong", [](Bytes& b) { b.back() ^= 1; }, false, kSettingsBadFlattenedData},
      {"data changed, checksum not", [](Bytes& b) { b[28] = 'z'; }, false, kSettingsBadFlattenedData},
      {"count beyond the bytes", set_u32(8, 0xFFFFFFFF), true, kSettingsBadFlattenedData},
      {"count one too many", set_u32(8, 3), true, kSettingsBadFlattenedData},
      {"count one too few", set_u32(8, 1), true, kSettingsBadFlattenedData},
      {"length overruns", set_u32(24, 40), true, kSettingsBadFlattenedData},
      {"length over 2^31", set_u32(24, 0x80000000), true, orlix::kSettingsTooLarge},
      {"duplicate item", [](Bytes& b) { b[33] = 1; b[37] = 1; }, true, kSettingsBadFlattenedData},
      {"trailing byte", [](Bytes& b) { b.insert(b.end() - 4, 0); }, true, kSettingsBadFlattenedData},
  };
  for (const Damage& damage : cases) {
    SCOPED_TRACE(damage.name);
    Bytes bytes = TwoItemForm();
    damage.apply(bytes);
    if (damage.refresh_crc) RefreshCrc(bytes);
    orlix::ScopedLogCapture log;
    Settings settings(&bytes);
    EXPECT_EQ(settings.LastError(), damage.status);
    EXPECT_FALSE(settings.Valid());
    EXPECT_TRUE(settings.Empty());
    EXPECT_TRUE(log.sink().Contains("flattened collection refused"));
  }
}

// Unflattens `bytes` onto a container that already holds items; a failure
// must leave those untouched, a success must be a form we would write.
void ExpectFailsCleanlyOrIsCanonical(const Bytes& bytes, bool must_fail) {
  Settings settings;
  settings.Add(9, 9, "kept", 4);
  const std::vector<orlix::SettingsItem> before = settings.Collection()->Items();
  orlix::MemoryDataStream stream(bytes);
  const int status = settings.Read(&stream, 0);
  if (must_fail) {
    ASSERT_NE(status, kSettingsOk);
  }
  if (status != kSettingsOk) {
    ASSERT_EQ(settings.Collection()->Items(), before);
    return;
  }
  Settings alone(&bytes);
  ASSERT_EQ(alone.LastError(), kSettingsOk);
  ASSERT_EQ(Flattened(alone), bytes);
}

TEST(SettingsFlatten, FuzzTruncationsAndFlippedBytesOfAModelLikeForm) {
  orlix::ScopedLogCapture quiet;
  const Bytes valid = Flattened(orlix_test::ModelLikeSettings());
  ASSERT_GT(valid.size(), 500u);

  // (Reading 0 bytes is a successful no-op; the empty form is in the table above.)
  for (std::size_t length = 1; length < valid.size(); ++length) {
    SCOPED_TRACE(testing::Message() << "truncated to " << length);
    Bytes truncated(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
    ExpectFailsCleanlyOrIsCanonical(truncated, true);
    // The same cut with a matching checksum reaches the item parser.
    RefreshCrc(truncated);
    ExpectFailsCleanlyOrIsCanonical(truncated, true);
  }

  for (std::size_t at = 0; at < valid.size(); ++at) {
    for (std::uint8_t mask : {0x01, 0x80, 0xFF}) {
      SCOPED_TRACE(testing::Message() << "byte " << at << " ^ " << int{mask});
      Bytes flipped = valid;
      flipped[at] ^= mask;
      ExpectFailsCleanlyOrIsCanonical(flipped, true);
      // Behind a valid checksum a flip may even describe another valid
      // collection (a changed data byte); it must never read out of bounds.
      RefreshCrc(flipped);
      ExpectFailsCleanlyOrIsCanonical(flipped, false);
    }
  }
}

TEST(SettingsFlatten, FuzzRandomBytesBehindAValidHeaderAndChecksum) {
  orlix::ScopedLogCapture quiet;
  std::mt19937 random(20261212);
  for (int round = 0; round < 2000; ++round) {
    Bytes bytes = {'O', 'X', 'S', 'C', 0, 1, 0, 0};
    const std::size_t length = random() % 96;
    for (std::size_t i = 0; i < length; ++i) {
      // Mostly small values so that counts and lengths are often plausible.
      bytes.push_back(static_cast<std::uint8_t>(random() % 4 == 0 ? random() : random() % 3));
    }
    bytes.resize(bytes.size() + 4);
    RefreshCrc(bytes);
    SCOPED_TRACE(round);
    ExpectFailsCleanlyOrIsCanonical(bytes, false);
  }
}

}  // namespace
