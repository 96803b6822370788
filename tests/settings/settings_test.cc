// Item operations, iteration, status values and construction of Settings.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model_like_settings.h"

namespace {

using orlix::kSettingsBadArgument;
using orlix::kSettingsBufferTooSmall;
using orlix::kSettingsEmpty;
using orlix::kSettingsEndOfItems;
using orlix::kSettingsItemLocked;
using orlix::kSettingsItemNotFound;
using orlix::kSettingsNoCollection;
using orlix::kSettingsNullHandle;
using orlix::kSettingsOk;

// One item as First and Next report it: tag, id, size in bytes and attribute bits. The defaulted
// == lets a whole walk be compared with a single EXPECT_EQ.
struct ItemView {
  unsigned tag;
  int id;
  int size;
  int attributes;
  bool operator==(const ItemView&) const = default;
};

// Walks the container with First/Next, as model code does.
std::vector<ItemView> Walk(Settings& settings) {
  // The loop runs while the status is kSettingsOk, so an empty container (kSettingsEmpty) and the
  // end of the items (kSettingsEndOfItems) both stop it. The one ItemView is reused, and each
  // push_back keeps a copy of its current values.
  std::vector<ItemView> items;
  ItemView item{};
  for (int status = settings.First(item.tag, item.id, item.size, item.attributes);
       status == kSettingsOk; status = settings.Next(item.tag, item.id, item.size, item.attributes)) {
    items.push_back(item);
  }
  return items;
}

// Reads in two steps. Get with a null buffer only reports the size, the string is sized exactly to
// it, and a second Get fills it. The first status is ignored; a missing item leaves size 0, and
// then the second Get's EXPECT fails.
std::string GetText(Settings& settings, unsigned tag, int id) {
  int size = 0;
  settings.Get(tag, id, nullptr, size);
  std::string text(static_cast<std::size_t>(size), '\0');
  EXPECT_EQ(settings.Get(tag, id, text.data(), size), kSettingsOk);
  return text;
}

// The item is 12 bytes with no terminator. Reading into 13 bytes sets size back to 12 and writes
// only those 12, so buffer[12] keeps its 'x'. The caller adds any terminator itself.
TEST(Settings, NullBufferGivesTheSizeThenTheCallerReadsIntoSizePlusOne) {
  Settings settings;
  const char twelve[] = "twelve bytes";
  ASSERT_EQ(settings.Add(7, 1, twelve, 12), kSettingsOk);

  int size = -1;
  EXPECT_EQ(settings.Get(7, 1, nullptr, size), kSettingsOk);
  EXPECT_EQ(size, 12);

  std::vector<char> buffer(static_cast<std::size_t>(size) + 1, 'x');
  size = static_cast<int>(buffer.size());
  EXPECT_EQ(settings.Get(7, 1, buffer.data(), size), kSettingsOk);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(std::string(buffer.data(), 12), "twelve bytes");
  EXPECT_EQ(buffer[12], 'x');
}

TEST(Settings, GetNeverWritesPastTheCallersBuffer) {
  Settings settings;
  // An 8-byte item. The memcmp below compares it in the host's byte order, so the check holds on
  // any endianness.
  const std::int64_t eight = 0x0102030405060708;
  settings.Add(5, 5, &eight, sizeof eight);

  // A 4-byte read of what turned out to be an 8-byte item: only four bytes
  // land, the caller sees the real size and a failing status.
  unsigned char buffer[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  int size = 4;
  // With the fifth argument true and a 4-byte buffer, the first four bytes still land. Size is
  // raised to the real 8 and the status still fails, so a caller can retry with that size.
  EXPECT_EQ(settings.Get(5, 5, buffer, size, true), kSettingsBufferTooSmall);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(std::memcmp(buffer, &eight, 4), 0);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(buffer[i], 0xAA) << i;

  // A negative size counts as too small, and LastError keeps that same status.
  size = -3;
  EXPECT_EQ(settings.Get(5, 5, buffer, size), kSettingsBufferTooSmall);
  EXPECT_EQ(settings.LastError(), kSettingsBufferTooSmall);
}

TEST(Settings, MissingItemsAndBadArguments) {
  Settings settings;
  int size = 99;
  char byte = 0;
  // A missing item sets size to 0 even when the caller passed 99. Set, Remove and Lock below
  // report not-found rather than creating the item.
  EXPECT_EQ(settings.Get(1, 1, &byte, size), kSettingsItemNotFound);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(settings.Set(1, 1, "a", 1), kSettingsItemNotFound);
  EXPECT_EQ(settings.Remove(1, 1), kSettingsItemNotFound);
  EXPECT_EQ(settings.Lock(1, 1), kSettingsItemNotFound);
  // A negative size, or null data with a nonzero size, is refused and adds nothing, so the
  // container is still Empty afterwards.
  EXPECT_EQ(settings.Add(1, 1, "a", -1), kSettingsBadArgument);
  EXPECT_EQ(settings.Add(1, 1, nullptr, 3), kSettingsBadArgument);
  EXPECT_EQ(settings.LastError(), kSettingsBadArgument);
  EXPECT_TRUE(settings.Empty());

  // An empty item is an item.
  EXPECT_EQ(settings.Add(1, 1, nullptr, 0), kSettingsOk);
  // Null data with size 0 is accepted as a zero-length item, and it counts toward Count.
  EXPECT_EQ(settings.Get(1, 1, nullptr, size), kSettingsOk);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(settings.Count(), 1);
}

TEST(Settings, AddAndSetReplaceInPlaceAndRemoveKeepsLookupsRight) {
  Settings settings;
  settings.Add(1, 1, "one", 3);
  settings.Add(2, -2, "two", 3);
  settings.Add(1, 3, "three", 5);
  settings.Add(4, 4, "four", 4);
  settings.SetAttribute(2, -2, 0x10, true);

  EXPECT_EQ(settings.Add(2, -2, "TWO!", 4), kSettingsOk);
  EXPECT_EQ(settings.Set(1, 3, "3", 1), kSettingsOk);
  EXPECT_EQ(Walk(settings), (std::vector<ItemView>{
                                {1, 1, 3, 0}, {2, -2, 4, 0x10}, {1, 3, 1, 0}, {4, 4, 4, 0}}));
  EXPECT_EQ(GetText(settings, 2, -2), "TWO!");

  EXPECT_EQ(settings.Remove(1, 1), kSettingsOk);
  EXPECT_EQ(settings.Count(), 3);
  // Items after the removed one moved down; each must still be found by key.
  EXPECT_EQ(GetText(settings, 2, -2), "TWO!");
  EXPECT_EQ(GetText(settings, 1, 3), "3");
  EXPECT_EQ(GetText(settings, 4, 4), "four");
  settings.Add(1, 1, "again", 5);
  EXPECT_EQ(Walk(settings).back(), (ItemView{1, 1, 5, 0}));
}

TEST(Settings, LockBitGuardsTheItemAndUnlockClearsOnlyBit31) {
  Settings settings;
  settings.Add(9, 9, "v", 1);
  settings.SetAttribute(9, 9, 0x00000005, true);
  // Lock sets bit 31 on top of the existing bits: 0x5 becomes 0x80000005, which reads as a
  // negative int. While locked, Add, Set and Remove fail with kSettingsItemLocked but Get still
  // reads.
  ASSERT_EQ(settings.Lock(9, 9), kSettingsOk);
  EXPECT_EQ(Walk(settings).at(0).attributes, static_cast<int>(0x80000005u));

  EXPECT_EQ(settings.Add(9, 9, "w", 1), kSettingsItemLocked);
  EXPECT_EQ(settings.Set(9, 9, "w", 1), kSettingsItemLocked);
  EXPECT_EQ(settings.Remove(9, 9), kSettingsItemLocked);
  EXPECT_EQ(GetText(settings, 9, 9), "v");

  ASSERT_EQ(settings.Unlock(9, 9), kSettingsOk);
  // Unlock clears only bit 31, giving back 0x5. SetAttribute with false then clears only the given
  // bits: 0x5 & ~0x1 = 0x4.
  EXPECT_EQ(Walk(settings).at(0).attributes, 0x00000005);
  EXPECT_EQ(settings.SetAttribute(9, 9, 0x1, false), kSettingsOk);
  EXPECT_EQ(Walk(settings).at(0).attributes, 0x00000004);
  EXPECT_EQ(settings.Set(9, 9, "w", 1), kSettingsOk);
}

TEST(Settings, FirstAndNextOnEmptyAndPastTheEnd) {
  Settings settings;
  unsigned tag = 5;
  int id = 5, size = 5, attributes = 5;
  // On an empty container, First zeroes all four outputs. The tuple check proves the earlier 5s
  // were overwritten.
  EXPECT_EQ(settings.First(tag, id, size, attributes), kSettingsEmpty);
  EXPECT_EQ(std::make_tuple(tag, id, size, attributes), std::make_tuple(0u, 0, 0, 0));
  EXPECT_EQ(settings.Next(tag, id, size, attributes), kSettingsEmpty);

  settings.Add(10, 1, "ab", 2);
  settings.Add(11, 2, "abc", 3);
  // Next without First starts at the first item.
  EXPECT_EQ(settings.Next(tag, id, size, attributes), kSettingsOk);
  EXPECT_EQ(tag, 10u);
  EXPECT_EQ(settings.First(tag, id, size, attributes), kSettingsOk);
  EXPECT_EQ(std::make_tuple(tag, id, size), std::make_tuple(10u, 1, 2));
  EXPECT_EQ(settings.Next(tag, id, size, attributes), kSettingsOk);
  EXPECT_EQ(std::make_tuple(tag, id, size), std::make_tuple(11u, 2, 3));
  // tag is set to 5 before each call, so every repeated Next past the end is shown to answer
  // kSettingsEndOfItems and zero the tag again.
  for (int again = 0; again < 3; ++again) {
    tag = 5;
    EXPECT_EQ(settings.Next(tag, id, size, attributes), kSettingsEndOfItems);
    EXPECT_EQ(tag, 0u);
  }
  // An item added after the end was reached is the next one.
  settings.Add(12, 3, "", 0);
  EXPECT_EQ(settings.Next(tag, id, size, attributes), kSettingsOk);
  EXPECT_EQ(tag, 12u);
}

// Every operation of a container without a collection answers 1000.
TEST(Settings, WithoutACollectionEveryOperationAnswers1000) {
  // Two ways to get a container without a collection: adopting a null pointer, and being the
  // source of a move. The move target takes the collection and is valid.
  Settings adopted_null{std::unique_ptr<orlix::SettingsCollection>()};
  Settings moved_from;
  Settings taker(std::move(moved_from));
  EXPECT_TRUE(taker.Valid());

  for (Settings* settings : {&adopted_null, &moved_from}) {
    EXPECT_FALSE(settings->Valid());
    EXPECT_EQ(settings->Count(), 0);
    EXPECT_TRUE(settings->Empty());
    unsigned tag = 0;
    int id = 0, size = 4, attributes = 0;
    char buffer[4];
    orlix::SettingsHandle handle{1, 2, 3};
    orlix::MemoryDataStream stream;
    // Each operation is paired with its name so a failing expectation says which one failed. The
    // lambdas capture the outputs by reference.
    const std::vector<std::pair<const char*, std::function<int()>>> operations = {
        {"Add", [&] { return settings->Add(1, 1, "x", 1); }},
        {"Get", [&] { return settings->Get(1, 1, buffer, size); }},
        {"Set", [&] { return settings->Set(1, 1, "x", 1); }},
        {"Remove", [&] { return settings->Remove(1, 1); }},
        {"SetAttribute", [&] { return settings->SetAttribute(1, 1, 1, true); }},
        {"Lock", [&] { return settings->Lock(1, 1); }},
        {"Unlock", [&] { return settings->Unlock(1, 1); }},
        {"First", [&] { return settings->First(tag, id, size, attributes); }},
        {"Next", [&] { return settings->Next(tag, id, size, attributes); }},
        {"GetSettingsHandle", [&] { return settings->GetSettingsHandle(handle); }},
        {"Save", [&] { return settings->Save(&stream); }},
        {"Read", [&] { return settings->Read(&stream, 0); }},
    };
    for (const auto& [name, operation] : operations) {
      // Both the returned status and LastError must be kSettingsNoCollection.
      EXPECT_EQ(operation(), kSettingsNoCollection) << name;
      EXPECT_EQ(settings->LastError(), kSettingsNoCollection) << name;
    }
    // The handle started as {1, 2, 3}, so GetSettingsHandle without a collection clears what the
    // caller passed in.
    EXPECT_TRUE(handle.empty());
  }
}

TEST(Settings, CopiesAreDeepAndAssignmentCopiesIntoTheExistingCollection) {
  Settings original = orlix_test::ModelLikeSettings();
  int size = 0;
  original.Get(1, 1, nullptr, size);  // leaves a not-found status
  Settings copy(original);
  EXPECT_EQ(copy.LastError(), kSettingsItemNotFound);
  EXPECT_TRUE(copy.Valid());
  EXPECT_EQ(Walk(copy), Walk(original));

  copy.Add(77, 77, "new", 3);
  copy.Unlock(1000, 1001);
  copy.Remove(1000, 1001);
  // The changes made to the copy leave the original's 4-byte item and its missing 77/77, so the
  // two share no storage.
  EXPECT_EQ(GetText(original, 1000, 1001).size(), 4u);
  EXPECT_EQ(original.Get(77, 77, nullptr, size), kSettingsItemNotFound);
  EXPECT_NE(Walk(copy), Walk(original));

  Settings target;
  target.Add(1, 1, "old", 3);
  const orlix::SettingsCollection* before = target.Collection();
  target = original;
  EXPECT_EQ(target.Collection(), before);
  EXPECT_EQ(Walk(target), Walk(original));
  Settings& self = target;
  target = self;
  EXPECT_EQ(Walk(target), Walk(original));

  Settings from_nothing{std::unique_ptr<orlix::SettingsCollection>()};
  // Assigning into a container without a collection gives it one, and it becomes valid.
  from_nothing = original;
  EXPECT_TRUE(from_nothing.Valid());
  EXPECT_EQ(Walk(from_nothing), Walk(original));
}

TEST(Settings, AdoptsAnExistingCollection) {
  auto collection = std::make_unique<orlix::SettingsCollection>();
  const std::uint8_t byte = 1;
  collection->Add(3, 3, {&byte, 1});
  const orlix::SettingsCollection* raw = collection.get();
  Settings settings(std::move(collection));
  EXPECT_TRUE(settings.Valid());
  EXPECT_EQ(settings.LastError(), kSettingsOk);
  // Adopting takes ownership of exactly the passed object (same address) and starts with LastError
  // kSettingsOk.
  EXPECT_EQ(settings.Collection(), raw);
  EXPECT_EQ(settings.Count(), 1);
}

TEST(Settings, HandleConstructor) {
  Settings null_handle(static_cast<const orlix::SettingsHandle*>(nullptr));
  EXPECT_FALSE(null_handle.Valid());
  EXPECT_EQ(null_handle.LastError(), kSettingsNullHandle);

  Settings original = orlix_test::ModelLikeSettings();
  orlix::SettingsHandle handle;
  ASSERT_EQ(original.GetSettingsHandle(handle), kSettingsOk);
  Settings restored(&handle);
  EXPECT_TRUE(restored.Valid());
  EXPECT_EQ(restored.LastError(), kSettingsOk);
  // The round trip through the flattened handle gives a collection with the same items as the
  // original.
  EXPECT_EQ(restored.Collection()->Items(), original.Collection()->Items());

  // Flipping bit 6 of the middle byte corrupts the flattened data. The constructor then reports
  // kSettingsBadFlattenedData and yields an empty but usable collection.
  handle[handle.size() / 2] ^= 0x40;
  Settings damaged(&handle);
  EXPECT_FALSE(damaged.Valid());
  EXPECT_EQ(damaged.LastError(), orlix::kSettingsBadFlattenedData);
  EXPECT_TRUE(damaged.Empty());
  // Invalid, but it still has a collection and takes items.
  EXPECT_EQ(damaged.Add(1, 1, "x", 1), kSettingsOk);
}

TEST(SettingsTag, FourCharactersMostSignificantFirst) {
  // The first character goes in the highest byte: 'K' (0x4B) ends up in bits 24 to 31 and 'd'
  // (0x64) in bits 0 to 7. static_assert forces SettingsTag to be evaluated at compile time.
  static_assert(orlix::SettingsTag("KyWd") == 0x4B795764u);
  static_assert(orlix::SettingsTag("\xff\x00\x01\x80") == 0xFF000180u);
}

}  // namespace
